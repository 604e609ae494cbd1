// The MPU-401 MIDI interface, polled through its two ports; the only code that touches the card.
// Every wait is bounded by timer_countdown, so nothing hangs when the card or the S612 is silent.
// With mpu_enabled off (-N) every operation fails at once and no port is touched.
#pragma once

#include <cstdint>

constexpr uint16_t MPU_DATA_PORT = 0x330;    // read: next byte received; write: byte to send
constexpr uint16_t MPU_STATUS_PORT = 0x331;  // read: status; write: command
constexpr uint8_t MPU_OUTPUT_BUSY = 0x40;    // DRR: the card cannot take a byte now
constexpr uint8_t MPU_INPUT_EMPTY = 0x80;    // DSR: no received byte waits
constexpr uint8_t MPU_RESET = 0xFF;
constexpr uint8_t MPU_UART_MODE = 0x3F;
constexpr uint8_t MPU_ACK = 0xFE;

constexpr uint16_t PIC_MASK_PORT = 0x21;  // the first 8259's interrupt mask
constexpr uint8_t MPU_IRQ_MASK = 0x04;    // IRQ 2, the card's line

// Waits in timer ticks of 1/18.2 s.
constexpr uint16_t BYTE_TICKS = 19;
constexpr uint16_t REPLY_TICKS = 38;
constexpr uint16_t FIRST_BLOCK_TICKS = 57;

// 1 when the byte went to the card, 0 when it stayed busy for a byte's wait.
int16_t mpu_write_data(uint8_t b);
// The waiting byte, or -1 when none waits; never waits.
int16_t mpu_read_data();
int16_t mpu_data_ready();
// The waiting byte of a message, or -1: real-time bytes (F8-FF: timing clock, active sensing, ...)
// may come anywhere, inside an exclusive message too, and are dropped. For the S612's messages
// only: the card's own acknowledge is FE too.
int16_t mpu_read_message_data();
// Drops what waits, for a tick or two at most.
void mpu_flush_input();
// Masks the card's interrupt line; the card is polled. Answers the mask as it was.
int16_t mpu_mask_irq();
// 1 when the card acknowledged the command.
int16_t mpu_command(uint8_t c);
// Back to the card's default mode with its input emptied; a card that never answers costs the
// waits and nothing else.
void mpu_reset();

// How an exchange with the S612 ends. A card in UART mode never acknowledges the reset that takes
// it out: the screens wait that out, as the program always has.
enum class ExchangeEnd : uint8_t {
    waited,     // the acknowledge waited out
    transfer,   // a whole sample's transfer: waited, unless quick_transfer_end is set
    cut_short,  // the run ends now (the window closed): never waited, which must be quick
};
// The one end of every exchange: the card's reset, its input emptied.
void exchange_end(ExchangeEnd end);
// 1 when all `count` bytes were written; stops at the first that was not.
[[nodiscard]] int16_t mpu_send(const uint8_t* bytes, uint16_t count);
// 1 when an exclusive message beginning with the first `count` bytes of `pattern` arrived within
// `ticks`. Byte 0 is the F0 looked for; byte 2, the channel, may be anything.
[[nodiscard]] int16_t mpu_expect(const uint8_t* pattern, uint16_t count, uint16_t ticks);
