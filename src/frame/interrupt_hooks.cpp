#include "frame/interrupt_hooks.h"

#include <cstdio>

#include "data/critical_error_texts.h"
#include "frame/mouse_setup.h"
#include "frame/program_load.h"
#include "frame/program_state.h"

uint8_t critical_error_code = 0;

namespace {

constexpr uint8_t CTRL_BREAK_VECTOR = 0x1B;
constexpr uint8_t TIMER_VECTOR = 0x1C;
constexpr uint8_t CTRL_C_VECTOR = 0x23;

constexpr uint16_t NOT_A_DISK = 0x8000;  // device error word: character device or damaged FAT

// An unknown unit fails the DOS call (error 3); every other disk error is ignored and left for
// the caller to find in critical_error_code.
constexpr uint8_t CRITICAL_ANSWERS[CRITICAL_ERROR_CODES] = {
    pc::CRITICAL_IGNORE,             // write-protected
    pc::CRITICAL_RETURN_TO_PROGRAM,  // unknown unit
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
    pc::CRITICAL_IGNORE,
};

struct KeptVectors {
    uint8_t kept;
    pc::Vector ctrl_break, timer, ctrl_c;
};
KeptVectors kept_vectors;

// DOS hands the handler AX, DI and BP:SI; the answer goes back in AL.
void critical_error_entry(pc::Registers& regs) {
    regs.set_al(critical_error_handler(regs.ax, regs.di, static_cast<uint32_t>(regs.bp) << 16 | regs.si));
}

// DOS is about to end the run: nothing that it will release may stay hooked.
void hard_error(uint16_t device_error, uint8_t code) {
    char line[48];
    std::snprintf(line, sizeof line, "\nHard error - AX=%xh    DI=%xh!", device_error, code);
    pc::dos_write_stdout(line);
    mouse_shut_down();
    hooks_remove();
}

}  // namespace

void timer_tick_handler(pc::Registers&) {
    if (program_state.timer_countdown != 0) program_state.timer_countdown = program_state.timer_countdown - 1;
}

void break_handler(pc::Registers&) {}

uint8_t critical_error_handler(uint16_t device_error, uint16_t error_word, uint32_t) {
    const uint8_t code = error_word & 0xFF;
    critical_error_code = static_cast<uint8_t>(code + 1);
    if ((device_error & NOT_A_DISK) || code >= CRITICAL_ERROR_CODES) {
        hard_error(device_error, code);
        return pc::CRITICAL_ABORT;
    }
    return CRITICAL_ANSWERS[code];
}

void critical_error_install() {
    pc::dos_set_vector(pc::CRITICAL_ERROR_VECTOR, pc::Vector::to(critical_error_entry));
}

void hooks_install() {
    kept_vectors.timer = pc::dos_get_vector(TIMER_VECTOR);
    kept_vectors.ctrl_c = pc::dos_get_vector(CTRL_C_VECTOR);
    kept_vectors.ctrl_break = pc::dos_get_vector(CTRL_BREAK_VECTOR);
    kept_vectors.kept = 1;
    pc::dos_set_vector(TIMER_VECTOR, pc::Vector::to(timer_tick_handler));
    pc::dos_set_vector(CTRL_C_VECTOR, pc::Vector::to(break_handler));
    pc::dos_set_vector(CTRL_BREAK_VECTOR, pc::Vector::to(break_handler));
}

void hooks_remove() {
    if (!kept_vectors.kept) return;
    kept_vectors.kept = 0;
    pc::dos_set_vector(CTRL_BREAK_VECTOR, kept_vectors.ctrl_break);
    pc::dos_set_vector(TIMER_VECTOR, kept_vectors.timer);
    pc::dos_set_vector(CTRL_C_VECTOR, kept_vectors.ctrl_c);
}

void interrupt_hooks_load() {
    critical_error_code = 0;
    kept_vectors = {};
}
