// The simulated S612 at the other end of the MIDI cable. It speaks the sampler's five exclusive
// message forms on its own channel: it answers the settings request and the wave-data requests
// (first block, next block), and takes a settings dump and a wave dump into its memory. Its replies
// leave at the wire rate of 31250 baud unless told otherwise, after its reply delay, timed on the
// caller's clock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/backends.h"
#include "s612sim/sim_memory.h"
#include "s612sim/sim_options.h"

namespace s612sim {

constexpr uint8_t SYSEX_START = 0xF0;
constexpr uint8_t SYSEX_END = 0xF7;
constexpr uint8_t MIDI_REALTIME = 0xF8;  // F8 to FF may come between any two bytes
constexpr uint8_t AKAI_ID = 0x47;
constexpr uint8_t S612_DEVICE = 0x20;
constexpr uint8_t OP_REQUEST = 0x41;
constexpr uint8_t OP_REQUEST_NEXT = 0x42;
constexpr uint8_t OP_DUMP = 0x44;
constexpr uint8_t KIND_SETTINGS = 0x41;
constexpr uint8_t KIND_WAVE = 0x21;
constexpr size_t HEADER_BYTES = 6;  // F0 47 cc op 20 kind

constexpr pc::Nanoseconds WIRE_BYTE_TIME = 320 * pc::NS_PER_US;

// Two data bytes a settings byte: the low seven bits, then the top bit.
inline std::pair<uint8_t, uint8_t> encode_settings_byte(uint8_t b) {
    return {static_cast<uint8_t>(b & 0x7F), static_cast<uint8_t>(b >> 7)};
}
inline uint8_t decode_settings_byte(uint8_t first, uint8_t second) {
    return static_cast<uint8_t>(second << 7 | first);
}
// Two data bytes a sample: bits 4-0 in bits 6-2, then bits 11-5.
inline std::pair<uint8_t, uint8_t> encode_sample(uint16_t s) {
    return {static_cast<uint8_t>((s << 2) & 0x7F), static_cast<uint8_t>((s >> 5) & 0x7F)};
}
inline uint16_t decode_sample(uint8_t first, uint8_t second) {
    return static_cast<uint16_t>((first >> 2 | second << 5) & 0xFFF);
}

class S612Sim final : public pc::MidiLink {
  public:
    explicit S612Sim(SimOptions options = {}, SimMemory memory = decaying_tone());

    // A byte from the computer, arrived at `now`.
    void send(uint8_t byte, pc::Nanoseconds now) override;
    // The reply bytes that have reached the computer by `now`.
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override;
    pc::Nanoseconds next_arrival(pc::Nanoseconds now) const override;
    // The computer has gone: a message half heard and replies not yet sent are forgotten, the
    // memory kept, as a sampler keeps its sample when a cable is pulled.
    void hang_up();

    const SimMemory& memory() const { return memory_; }
    // Every byte that came in and went out, for a test to look at; a simulator that serves a
    // line keeps none (make_sim), its memory flat however long the other side talks.
    const std::vector<uint8_t>& received() const { return received_; }
    const std::vector<uint8_t>& sent() const { return sent_; }
    void keep_traffic(bool keep) { keep_traffic_ = keep; }
    uint8_t channel_byte() const { return channel_byte_; }

  private:
    enum class Expect { Nothing, Header, RequestEnd, SettingsData, WaveData };
    enum class Request { Settings, WaveFirst, WaveNext };

    void take_data_byte(uint8_t byte);
    Expect classify_header();
    void answer(pc::Nanoseconds now);
    std::vector<uint8_t> settings_reply() const;
    std::vector<uint8_t> wave_reply();
    void begin_reply(std::vector<uint8_t>& out, uint8_t kind) const;
    void schedule(const std::vector<uint8_t>& bytes, pc::Nanoseconds now);

    SimOptions options_;
    SimMemory memory_;
    uint8_t channel_byte_;
    uint8_t reply_channel_;

    Expect expect_ = Expect::Nothing;
    Request request_ = Request::Settings;
    uint8_t header_[HEADER_BYTES] = {};
    size_t header_length_ = 0;
    size_t data_index_ = 0;  // next settings byte or sample a dump fills
    int first_half_ = -1;    // the first data byte of a pair, while the second is due
    size_t wave_position_ = 0;

    std::deque<std::pair<pc::Nanoseconds, uint8_t>> outgoing_;  // arrival time, byte
    pc::Nanoseconds line_free_at_ = 0;
    std::vector<uint8_t> received_;
    std::vector<uint8_t> sent_;
    bool keep_traffic_ = true;
};

// The simulator the options ask for, its memory read from their sample file if they name one;
// null with a one-line error when the file cannot be used.
std::unique_ptr<S612Sim> make_sim(const SimOptions& options, std::string& error);

}  // namespace s612sim
