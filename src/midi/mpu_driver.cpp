#include "midi/mpu_driver.h"

#include "frame/program_state.h"
#include "pc/lib/cpu.h"

namespace {

constexpr uint8_t SYSEX_START = 0xF0;
constexpr int16_t NOT_SYSEX_START = 0;
constexpr int16_t MIDI_REAL_TIME = 0xF8;  // F8-FF
constexpr uint16_t FLUSH_TICKS = 2;       // what waits is dropped within one or two ticks

volatile uint16_t& countdown() {
    return program_state.timer_countdown;
}

uint8_t mpu_status() {
    return pc::port_in(MPU_STATUS_PORT);
}
bool mpu_busy() {
    return mpu_status() & MPU_OUTPUT_BUSY;
}

// Waits a byte's wait at most until the card can take a byte: 0 when it stayed busy throughout.
int16_t wait_until_ready() {
    countdown() = BYTE_TICKS;
    while (mpu_busy() && countdown() != 0) {
    }
    return countdown() != 0;
}

// Writes to the data or the command port once the card can take a byte; 0 when it stayed busy or
// the card is off.
int16_t write_when_ready(uint16_t port, uint8_t b) {
    if (!mpu_enabled || !wait_until_ready()) return 0;
    pc::port_out(port, b);
    return 1;
}

// The next byte of a message within the countdown already running, or -1 once it ran out.
int16_t read_before_countdown() {
    int16_t b = mpu_read_message_data();
    while (b == -1 && countdown() != 0) b = mpu_read_message_data();
    return b;
}

// True when the acknowledge of a reset came within the countdown. The countdown is looked at after
// every status read: a wait never outlasts it.
bool reset_acknowledged() {
    countdown() = BYTE_TICKS;
    while (countdown() != 0) {
        if (mpu_data_ready() && pc::port_in(MPU_DATA_PORT) == MPU_ACK) return true;
    }
    return false;
}

// The reset command once the card has taken what it was given, its interrupt line masked.
void reset_command() {
    mpu_mask_irq();
    countdown() = BYTE_TICKS;
    while (mpu_busy() && countdown() != 0) {
        while (mpu_busy() && countdown() != 0) {
        }
        pc::port_in(MPU_DATA_PORT);
    }
    // Given even to a card that stayed busy: it may still hear it.
    pc::port_out(MPU_STATUS_PORT, MPU_RESET);
}

// One try at matching the pattern from the F0 in `last` on; `last` keeps the byte that broke it.
bool header_matches(const uint8_t* pattern, uint16_t count, int16_t& last) {
    uint16_t i = 1;
    while (countdown() != 0 && i < count) {
        last = read_before_countdown();
        // The channel byte is not compared: a reply is taken whatever channel it carries.
        if (last != pattern[i] && i != 2) return false;
        ++i;
    }
    return i == count && countdown() != 0;
}

}  // namespace

int16_t mpu_write_data(uint8_t b) {
    return write_when_ready(MPU_DATA_PORT, b);
}

int16_t mpu_read_data() {
    if (!mpu_data_ready()) return -1;
    return pc::port_in(MPU_DATA_PORT);
}

// A peer sending nothing but real-time bytes cannot keep it reading past the running countdown.
int16_t mpu_read_message_data() {
    int16_t b = mpu_read_data();
    while (b >= MIDI_REAL_TIME && countdown() != 0) b = mpu_read_data();
    return b >= MIDI_REAL_TIME ? -1 : b;
}

int16_t mpu_data_ready() {
    return mpu_enabled && !(mpu_status() & MPU_INPUT_EMPTY);
}

// Bounded: a peer that floods the line would otherwise keep it reading for as long as it sends.
void mpu_flush_input() {
    countdown() = FLUSH_TICKS;
    while (mpu_read_data() != -1 && countdown() != 0) {
    }
}

int16_t mpu_mask_irq() {
    if (!mpu_enabled) return 0;
    const uint8_t mask = pc::port_in(PIC_MASK_PORT);
    pc::port_out(PIC_MASK_PORT, mask | MPU_IRQ_MASK);
    return mask;
}

int16_t mpu_command(uint8_t c) {
    if (!write_when_ready(MPU_STATUS_PORT, c)) return 0;
    countdown() = REPLY_TICKS;
    while (countdown() != 0) {
        // Anything before the acknowledge (timing clocks, stray input) is dropped.
        const int16_t b = mpu_read_data();
        if (b == MPU_ACK && countdown() != 0) return 1;
    }
    return 0;
}

void mpu_reset() {
    if (!mpu_enabled) return;
    reset_command();
    reset_acknowledged();
    mpu_flush_input();
}

void exchange_end(ExchangeEnd end) {
    const bool quick = end == ExchangeEnd::cut_short || (end == ExchangeEnd::transfer && quick_transfer_end);
    if (!quick) {
        mpu_reset();
        return;
    }
    if (!mpu_enabled) return;
    reset_command();
    mpu_flush_input();
}

int16_t mpu_send(const uint8_t* bytes, uint16_t count) {
    if (!mpu_enabled) return 0;
    int16_t ok = 1;
    for (; count != 0 && ok; --count) ok = mpu_write_data(*bytes++);
    return ok;
}

int16_t mpu_expect(const uint8_t* pattern, uint16_t count, uint16_t ticks) {
    if (!mpu_enabled) return 0;
    countdown() = ticks;
    int16_t last = NOT_SYSEX_START;
    while (countdown() != 0) {
        // A start byte that broke the previous try begins this one.
        while (last != SYSEX_START && countdown() != 0) last = mpu_read_data();
        if (header_matches(pattern, count, last)) return 1;
    }
    return 0;
}
