// The Roland MPU-401 MIDI interface card at 330h/331h, as a polling program sees it.
//
// Status port (331h, read): bit 6 is DRR, set while the card cannot take a data or command byte;
// bit 7 is DSR, set while no byte waits to be read. The unused bits read 1.
// Command port (331h, write): in the default (intelligent) mode every command is answered with the
// acknowledge FEh on the data port; FFh resets the card, 3Fh puts it in UART mode. In UART mode the
// card passes MIDI bytes both ways and hears only the reset; in intelligent mode it passes no MIDI
// input, and a reset empties what waits. A byte written while DRR is set is lost.
// NOTE: a reset given in UART mode takes the card back to intelligent mode without an acknowledge,
// as the original card does; a program waiting for one waits out its time-out.
// With pacing on, bytes leave at the wire rate as from a UART: one byte on the wire and one waiting
// behind it. DRR is set while a byte waits, so a program writing as fast as the card takes bytes
// writes one every 320 us, and a late write costs nothing while a byte is still on the wire.
// DRR is set too while the cable cannot take the next byte (a host line that is full or failed).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "pc/machine.h"

namespace pc {

constexpr uint16_t MPU401_DATA = 0x330;
constexpr uint16_t MPU401_STATUS = 0x331;  // read: status; write: command

constexpr uint8_t MPU401_DRR = 0x40;  // set: the card cannot take a byte now
constexpr uint8_t MPU401_DSR = 0x80;  // set: no received byte waits

constexpr uint8_t MPU401_RESET = 0xFF;
constexpr uint8_t MPU401_UART_MODE = 0x3F;
constexpr uint8_t MPU401_ACK = 0xFE;
constexpr uint8_t MIDI_TIMING_CLOCK = 0xF8;
// Where received bytes were lost (an overrun here or on the host's line) the program reads this
// undefined status byte: it ends any exclusive message it falls in, so a dump with a hole in it
// reads as broken rather than as a shorter one.
constexpr uint8_t MIDI_LOST_BYTES = 0xF4;

// One byte at 31250 baud: a start bit, eight data bits and a stop bit.
constexpr Nanoseconds MIDI_BYTE_TIME = 320 * NS_PER_US;

class Mpu401 final : public Scheduled {
  public:
    // Received bytes the card holds before it drops more, as an overrun would; the last place
    // holds MIDI_LOST_BYTES.
    static constexpr size_t INPUT_LIMIT = 64 * 1024;

    explicit Mpu401(Machine& machine);
    ~Mpu401() override;

    bool uart_mode() const { return uart_; }
    size_t bytes_waiting() const { return input_.size(); }

    Nanoseconds next_event(Nanoseconds now) const override;
    void service(Nanoseconds now) override;

  private:
    uint8_t read_status();
    uint8_t current_status();
    uint8_t read_data();
    void write_data(uint8_t value);
    void write_command(uint8_t command);

    uint8_t status(Nanoseconds now) const;
    bool busy(Nanoseconds now) const;
    void take_input(Nanoseconds now);
    void queue_input(uint8_t byte);
    void acknowledge();

    Machine& machine_;
    bool uart_ = false;
    std::deque<uint8_t> input_;
    std::vector<uint8_t> arrived_;   // reused by take_input
    uint8_t data_latch_ = 0;         // what the data port reads when nothing waits
    Nanoseconds waiting_until_ = 0;  // a byte waits behind the one on the wire until then
    Nanoseconds line_free_at_ = 0;   // the byte on the wire has gone by then
    uint8_t last_status_ = 0;        // what the program last read: a change is news to its poll
};

}  // namespace pc
