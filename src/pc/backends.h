// The small seams between the emulated PC and the host it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/lib/sound.h"

namespace pc {

class Machine;

// What a person sees: the picture the adapter sends to the monitor, pointer included.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

class Display {
  public:
    virtual ~Display() = default;
    virtual void present(const Frame& frame) = 0;
};

// What may end an idle wait besides host input: descriptors that turn readable, -1 for none.
struct WaitLines {
    int midi = -1;      // the MIDI line, for a link that cannot tell its next arrival
    int terminal = -1;  // the terminal of a program the PC runs
};

class Input {
  public:
    virtual ~Input() = default;
    // Hands the machine what the host has for it: keys, pointer motion, buttons, a close request.
    virtual void pump(Machine& machine) = 0;
    // When the next pump may have work; never earlier than `now`.
    virtual Nanoseconds next_pump(Nanoseconds now) const = 0;
    // The machine is idle until `deadline`: wait for it, or return early when host input arrives
    // or one of `lines` has bytes to read.
    virtual void wait(Clock& clock, Nanoseconds deadline, const WaitLines& /*lines*/) {
        clock.wait_until(deadline);
    }
};

class Audio {
  public:
    virtual ~Audio() = default;
    virtual void beep(unsigned frequency_hz, unsigned duration_ms) = 0;
    // Plays 16-bit mono values at `rate`; false when there is no sound output.
    virtual bool play(const std::vector<int16_t>& /*values*/, unsigned /*rate*/) { return false; }
};

// The host's sound file codecs: one file open for reading at a time.
class SoundFiles {
  public:
    virtual ~SoundFiles() = default;
    // Opens a host file for reading at `rate`, its channels mixed to one by their mean; false
    // with a one-line `error`.
    virtual bool open(const std::string& host_path, uint32_t rate, SoundFileInfo& info,
                      std::string& error) = 0;
    // Up to `count` values, -1 to 1: the count, 0 at the end, -1 when the file breaks off.
    virtual int32_t read(float* values, uint32_t count) = 0;
    virtual void close() = 0;
    // Values of the last file read that lay beyond full scale and were cut to it.
    virtual uint64_t clipped() const { return 0; }
    // A 16-bit mono PCM file image (SOUND_WAV or SOUND_AIFF); false when it cannot be made.
    virtual bool encode(uint8_t container, const int16_t* values, uint32_t count, uint32_t rate,
                        std::vector<uint8_t>& image) = 0;
};

// Raw MIDI bytes to and from whatever is on the other end of the cable.
class MidiLink {
  public:
    virtual ~MidiLink() = default;
    virtual void send(uint8_t byte, Nanoseconds now) = 0;
    // Moves bytes that have arrived by `now` into `out`.
    virtual void receive(std::vector<uint8_t>& out, Nanoseconds now) = 0;
    // When a byte may next arrive (for a virtual clock to jump to); UINT64_MAX when none is due.
    virtual Nanoseconds next_arrival(Nanoseconds now) const = 0;
    // False while the far end cannot take the next byte: the card is busy.
    virtual bool ready() const { return true; }
    // A descriptor that turns readable when a byte arrives, for a link that cannot tell its
    // next arrival; -1 for none.
    virtual int descriptor() const { return -1; }
    // The machine is about to sleep: what waits goes on the wire now, and the next receive looks.
    virtual void before_wait() {}
};

}  // namespace pc
