/*
 * Plays the sampler's side of the line as a state machine fed one byte at a time. send() gathers a
 * six-byte header, and classify_header() decides from it what may follow: data pairs that go
 * straight into memory_, or the F7 that sets off answer(). A reply is built whole, then schedule()
 * stamps each byte with its arrival time and queues it in outgoing_. receive() hands over the
 * bytes that are due, and next_arrival() says when the next one is.
 */
#include "s612sim/s612_sim.h"

#include <algorithm>

namespace s612sim {

namespace {

constexpr uint8_t STATUS_BIT = 0x80;
constexpr uint8_t TIMING_CLOCK = 0xF8, ACTIVE_SENSING = 0xFE;
constexpr size_t REALTIME_EVERY = 5;  // a stride that falls on headers, both bytes of a pair and F7
// Replies still to send beyond which a request is not heard, as by a sampler busy sending: more
// than the longest reply, a whole sample in one block with real-time bytes all through it.
constexpr size_t BUSY_BACKLOG = 128 * 1024;

// A false start among the stray bytes: a header that breaks off, so a reader must look again.
std::vector<uint8_t> garbage_bytes(uint8_t channel) {
    return {0x00, AKAI_ID, MIDI_REALTIME, SYSEX_START, AKAI_ID, channel, OP_DUMP, SYSEX_END};
}

void put_pair(std::vector<uint8_t>& out, std::pair<uint8_t, uint8_t> pair) {
    out.push_back(pair.first);
    out.push_back(pair.second);
}

}  // namespace

S612Sim::S612Sim(SimOptions options, SimMemory memory)
    : options_(std::move(options)),
      memory_(memory),
      channel_byte_(static_cast<uint8_t>(std::clamp(options_.channel, 1, 9) - 1)) {
    const SimFaults& f = options_.faults;
    // The modulo keeps the wrong channel among the nine: channel 9 has byte 8, and (8 + 1) % 9
    // gives 0.
    reply_channel_ = !f.wrong_channel ? channel_byte_ : f.reply_channel.value_or((channel_byte_ + 1) % 9);
}

void S612Sim::send(uint8_t byte, pc::Nanoseconds now) {
    if (keep_traffic_) received_.push_back(byte);
    // Real-time bytes leave before any state changes, so they may split a header or a data pair
    // without harm.
    if (byte >= MIDI_REALTIME) return;
    // A new F0 restarts the header from any state; an unfinished message is simply abandoned.
    if (byte == SYSEX_START) {
        expect_ = Expect::Header;
        header_[0] = byte;
        header_length_ = 1;
        return;
    }
    if (byte & STATUS_BIT) {
        // Only a request with a complete, accepted header and nothing after it is still in
        // RequestEnd here. Any other status byte cancels it unanswered.
        if (byte == SYSEX_END && expect_ == Expect::RequestEnd) answer(now);
        expect_ = Expect::Nothing;
        return;
    }
    take_data_byte(byte);
}

void S612Sim::take_data_byte(uint8_t byte) {
    switch (expect_) {
        case Expect::Header:
            header_[header_length_++] = byte;
            // The sixth byte moves the state out of Header, which keeps header_length_ from
            // running past the array.
            if (header_length_ == HEADER_BYTES) expect_ = classify_header();
            return;
        case Expect::SettingsData:
        case Expect::WaveData:
            break;
        case Expect::RequestEnd:  // a request carries nothing after its header
        case Expect::Nothing:
            expect_ = Expect::Nothing;
            return;
    }
    if (first_half_ < 0) {
        first_half_ = byte;
        return;
    }
    const auto first = static_cast<uint8_t>(first_half_);
    first_half_ = -1;
    // Each pair is stored as soon as it is complete, so a dump that breaks off leaves its first
    // part in memory. Pairs beyond the last entry are dropped.
    if (expect_ == Expect::SettingsData && data_index_ < SETTINGS_BYTES) {
        memory_.settings[data_index_++] = decode_settings_byte(first, byte);
    } else if (expect_ == Expect::WaveData && data_index_ < WAVE_SAMPLES) {
        // For example, the pair 00 40 gives 0x40 << 5 = 0x800, the zero line.
        memory_.samples[data_index_++] = decode_sample(first, byte);
    }
}

S612Sim::Expect S612Sim::classify_header() {
    if (header_[1] != AKAI_ID || header_[2] != channel_byte_ || header_[4] != S612_DEVICE)
        return Expect::Nothing;
    const uint8_t op = header_[3];
    const uint8_t kind = header_[5];
    if (kind != KIND_SETTINGS && kind != KIND_WAVE) return Expect::Nothing;
    if (op == OP_DUMP) {
        data_index_ = 0;
        first_half_ = -1;
        return kind == KIND_SETTINGS ? Expect::SettingsData : Expect::WaveData;
    }
    if (op == OP_REQUEST) {
        request_ = kind == KIND_SETTINGS ? Request::Settings : Request::WaveFirst;
        return Expect::RequestEnd;
    }
    if (op == OP_REQUEST_NEXT && kind == KIND_WAVE) {
        request_ = Request::WaveNext;
        return Expect::RequestEnd;
    }
    return Expect::Nothing;
}

void S612Sim::answer(pc::Nanoseconds now) {
    // The backlog is checked before the reply is built, so an unheard request leaves
    // wave_position_ where it was.
    if (options_.faults.silent || outgoing_.size() > BUSY_BACKLOG) return;
    schedule(request_ == Request::Settings ? settings_reply() : wave_reply(), now);
}

void S612Sim::begin_reply(std::vector<uint8_t>& out, uint8_t kind) const {
    // This assignment replaces the contents of `out`, so begin_reply() has to come before anything
    // else is added.
    if (options_.faults.garbage) out = garbage_bytes(reply_channel_);
    out.insert(out.end(), {SYSEX_START, AKAI_ID, reply_channel_, OP_DUMP, S612_DEVICE, kind});
}

std::vector<uint8_t> S612Sim::settings_reply() const {
    std::vector<uint8_t> out;
    begin_reply(out, KIND_SETTINGS);
    for (uint8_t b : memory_.settings) put_pair(out, encode_settings_byte(b));
    out.push_back(SYSEX_END);
    return out;
}

// The first request starts at sample 0, each next one where the last block ended; past the end
// of the sample a block is empty.
std::vector<uint8_t> S612Sim::wave_reply() {
    const SimFaults& f = options_.faults;
    if (request_ == Request::WaveFirst) wave_position_ = 0;
    const size_t left = WAVE_SAMPLES - wave_position_;
    size_t count = f.empty ? 0 : std::min<size_t>(options_.block_samples, left);
    const size_t limit = f.break_after.value_or(WAVE_SAMPLES);
    // With break_after 300 and blocks of 256, the first block is whole; the second would reach
    // 512, so it is cut to 300 - 256 = 44 samples. Later ones carry a header alone.
    const bool broken = wave_position_ + count > limit;
    if (broken) count = limit > wave_position_ ? limit - wave_position_ : 0;

    std::vector<uint8_t> out;
    begin_reply(out, KIND_WAVE);
    for (size_t i = 0; i < count; ++i) put_pair(out, encode_sample(memory_.samples[wave_position_ + i]));
    wave_position_ += count;
    // A broken block goes out without its F7, so the reader is left waiting in the middle of a
    // message.
    if (broken) return out;
    // Half a pair before the F7. The modulo keeps the index in range once the position has reached
    // WAVE_SAMPLES.
    if (f.odd) out.push_back(encode_sample(memory_.samples[wave_position_ % WAVE_SAMPLES]).first);
    out.push_back(SYSEX_END);
    return out;
}

void S612Sim::schedule(const std::vector<uint8_t>& bytes, pc::Nanoseconds now) {
    const pc::Nanoseconds byte_time = options_.pacing ? WIRE_BYTE_TIME : 0;
    // A reply starts after its delay or when the previous one has left the line, whichever is
    // later, so replies never overlap.
    pc::Nanoseconds t = std::max(now + options_.delay_ms * pc::NS_PER_MS, line_free_at_);
    const auto put = [&](uint8_t b) {
        // Time advances before the byte is queued: a paced byte arrives when its 320 microseconds
        // are over. Unpaced, the whole reply shares one arrival time.
        t += byte_time;
        outgoing_.emplace_back(t, b);
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        // MIDI lets real-time bytes in anywhere, inside an exclusive message too.
        if (options_.faults.realtime && i % REALTIME_EVERY == 1) {
            put(TIMING_CLOCK);
            put(ACTIVE_SENSING);
        }
        put(bytes[i]);
    }
    line_free_at_ = t;
}

void S612Sim::receive(std::vector<uint8_t>& out, pc::Nanoseconds now) {
    // Arrival times never decrease along the queue, so the first byte not yet due ends the search.
    while (!outgoing_.empty() && outgoing_.front().first <= now) {
        out.push_back(outgoing_.front().second);
        if (keep_traffic_) sent_.push_back(outgoing_.front().second);
        outgoing_.pop_front();
    }
}

pc::Nanoseconds S612Sim::next_arrival(pc::Nanoseconds) const {
    // The largest time stands for nothing on its way.
    return outgoing_.empty() ? UINT64_MAX : outgoing_.front().first;
}

void S612Sim::hang_up() {
    expect_ = Expect::Nothing;
    header_length_ = 0;
    first_half_ = -1;
    outgoing_.clear();
}

std::unique_ptr<S612Sim> make_sim(const SimOptions& options, std::string& error) {
    SimMemory memory = decaying_tone();
    if (!options.sample_file.empty()) {
        // The file replaces both the tone's settings and its samples.
        error = read_sample_file(options.sample_file, memory);
        if (!error.empty()) return nullptr;
    }
    auto sim = std::make_unique<S612Sim>(options, memory);
    sim->keep_traffic(false);
    return sim;
}

}  // namespace s612sim
