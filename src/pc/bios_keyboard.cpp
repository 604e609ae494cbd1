/*
 * Queues key codes in a ring kept wholly in the BIOS data area, whose head and tail words are its
 * only state. Keys enter at the tail through press(); the INT 16h calls look at or remove the one
 * at the head.
 */
#include "pc/bios_keyboard.h"

#include "pc/lib/bios.h"
#include "pc/speaker.h"

namespace pc {

BiosKeyboard::BiosKeyboard(Machine& machine) : machine_(machine) {
    BiosDataArea& bda = machine_.bios_data();
    bda.set_word(bda::KEYBOARD_HEAD, bda::KEYBOARD_BUFFER);
    bda.set_word(bda::KEYBOARD_TAIL, bda::KEYBOARD_BUFFER);
    bda.set_word(bda::KEYBOARD_BUFFER_START_PTR, bda::KEYBOARD_BUFFER);
    bda.set_word(bda::KEYBOARD_BUFFER_END_PTR, bda::KEYBOARD_BUFFER_END);
}

uint16_t BiosKeyboard::advance(uint16_t ptr) const {
    ptr += 2;
    // The end is exclusive: 3Ch steps to 3Eh, which wraps to 1Eh.
    return ptr >= bda::KEYBOARD_BUFFER_END ? bda::KEYBOARD_BUFFER : ptr;
}

void BiosKeyboard::press(uint16_t code) {
    BiosDataArea& bda = machine_.bios_data();
    const uint16_t tail = bda.word(bda::KEYBOARD_TAIL);
    const uint16_t next = advance(tail);
    // Equal pointers mean empty, so the last free word is never filled.
    if (next == bda.word(bda::KEYBOARD_HEAD)) {
        machine_.speaker().bell();
        return;
    }
    bda.set_word(tail, code);
    bda.set_word(bda::KEYBOARD_TAIL, next);
}

void BiosKeyboard::ctrl_break() {
    Registers regs;
    machine_.raise_interrupt(CTRL_BREAK_VECTOR, regs);
    press(0);
}

bool BiosKeyboard::empty() const {
    const BiosDataArea& bda = machine_.bios_data();
    return bda.word(bda::KEYBOARD_HEAD) == bda.word(bda::KEYBOARD_TAIL);
}

uint16_t BiosKeyboard::peek() const {
    const BiosDataArea& bda = machine_.bios_data();
    return bda.word(bda.word(bda::KEYBOARD_HEAD));
}

// Call only when empty() is false: taking from an empty ring moves the head past the tail, and
// fifteen stale codes then seem to wait.
uint16_t BiosKeyboard::take() {
    BiosDataArea& bda = machine_.bios_data();
    const uint16_t head = bda.word(bda::KEYBOARD_HEAD);
    const uint16_t code = bda.word(head);
    bda.set_word(bda::KEYBOARD_HEAD, advance(head));
    return code;
}

// INT 16h

uint16_t bios_key_wait() {
    Machine& m = platform_call();
    // The BIOS enables interrupts while it waits, so keys can arrive.
    const InterruptsOn interrupts(m);
    while (m.keyboard().empty()) m.idle();
    return m.keyboard().take();
}

// A test of the buffer only looks: a loop of tests with nothing else between is a wait.
bool bios_key_ready(uint16_t* code) {
    // With no key waiting, `code` is left unwritten; otherwise the key stays queued for
    // bios_key_wait().
    Machine& m = platform_look();
    if (m.keyboard().empty()) {
        m.nothing_new();
        return false;
    }
    *code = m.keyboard().peek();
    return true;
}

}  // namespace pc
