#include "host/links/stream_link.h"

#include <poll.h>

#include <algorithm>
#include <thread>

#include "pc/mpu401.h"

namespace host {

namespace {

constexpr auto DRAIN_POLL = std::chrono::milliseconds(1);
// Bytes gone from the front of the queue before it is moved down.
constexpr size_t COMPACT_AFTER = 4096;
// Bytes that go in one write when the machine has not slept: 20 ms of the wire.
constexpr size_t BURST = 64;
constexpr auto LOOK_PERIOD = std::chrono::milliseconds(1);
constexpr auto REOPEN_PERIOD = std::chrono::seconds(1);
constexpr uint8_t SYSEX_START = 0xF0;
constexpr uint8_t SYSEX_END = 0xF7;
constexpr uint8_t MIDI_STATUS = 0x80;
constexpr uint8_t MIDI_REAL_TIME = 0xF8;

uint64_t ns(std::chrono::nanoseconds d) {
    return static_cast<uint64_t>(d.count());
}

}  // namespace

int StreamLink::descriptor() const {
    return failed_ || arrived_.size() >= ARRIVED_LIMIT ? -1 : line_descriptor();
}

void StreamLink::send(uint8_t byte, pc::Nanoseconds) {
    if (!ready()) {
        fail();  // a byte lost is a link that can no longer be trusted
        return;
    }
    // Any status but a real-time one ends an exclusive message; one that stalled the card was
    // given up by its sender, and the receiver is given the F7 it never wrote.
    if (byte >= MIDI_STATUS && byte < MIDI_REAL_TIME) {
        if (in_exclusive_ && stalled_ && byte != SYSEX_END) end_open_message();
        in_exclusive_ = byte == SYSEX_START;
        stalled_ = false;
    }
    waiting_.push_back(byte);
    if (bytes_waiting() >= BURST) flush();
    if (!ready()) stalled_ = in_exclusive_;
}

void StreamLink::end_open_message() {
    waiting_.push_back(SYSEX_END);
    in_exclusive_ = false;
    stalled_ = false;
    ++messages_ended_;
}

void StreamLink::before_wait() {
    flush();
    take_line();
    look_for_hang_up();
    if (failed_) try_reopen();
    next_look_ = 0;
}

bool StreamLink::time_to_look() {
    const uint64_t now = pc::steady_ns();
    if (now < next_look_) return false;
    next_look_ = now + ns(LOOK_PERIOD);
    return true;
}

void StreamLink::receive(std::vector<uint8_t>& out, pc::Nanoseconds) {
    if (time_to_look()) {
        flush();
        take_line();
    }
    out.insert(out.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
}

// Reads what the line holds while there is room for it; a loss the line reports is marked where
// it happened, in the last place if need be.
void StreamLink::take_line() {
    uint8_t buffer[256];
    while (!failed_ && arrived_.size() < ARRIVED_LIMIT) {
        const long n = read_some(buffer, std::min(sizeof buffer, ARRIVED_LIMIT - arrived_.size()));
        if (n < 0) fail();
        if (n <= 0) break;
        arrived_.insert(arrived_.end(), buffer, buffer + n);
    }
    if (failed_ || bytes_dropped() == 0) return;
    if (arrived_.size() >= ARRIVED_LIMIT) arrived_.pop_back();
    arrived_.push_back(pc::MIDI_LOST_BYTES);
}

// A hang-up or an error stays on the descriptor for good: every wait would return at once.
void StreamLink::look_for_hang_up() {
    if (failed_) return;
    pollfd p = {line_descriptor(), POLLIN, 0};
    if (p.fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) fail();
}

void StreamLink::fail() {
    if (failed_) return;
    failed_ = true;
    ++failures_;
    next_reopen_ = pc::steady_ns() + ns(REOPEN_PERIOD);
    if (told_) told_(true);
}

void StreamLink::try_reopen() {
    const uint64_t now = pc::steady_ns();
    if (now < next_reopen_) return;
    next_reopen_ = now + ns(REOPEN_PERIOD);
    if (!reopen()) return;
    // What was under way belongs to the line that went.
    waiting_.clear();
    waiting_from_ = 0;
    arrived_.clear();
    in_exclusive_ = false;
    failed_ = false;
    if (told_) told_(false);
}

void StreamLink::flush() {
    while (!failed_ && waiting_from_ < waiting_.size()) {
        const long n = write_some(waiting_.data() + waiting_from_, waiting_.size() - waiting_from_);
        if (n < 0) fail();
        if (n <= 0) break;
        waiting_from_ += static_cast<size_t>(n);
    }
    if (waiting_from_ == waiting_.size() || waiting_from_ >= COMPACT_AFTER) {
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(waiting_from_));
        waiting_from_ = 0;
    }
}

bool StreamLink::drain(std::chrono::milliseconds patience) {
    if (in_exclusive_ && !failed_) end_open_message();
    auto last_progress = std::chrono::steady_clock::now();
    while (!failed_ && bytes_waiting() != 0) {
        const size_t before = bytes_waiting();
        flush();
        if (bytes_waiting() != before) {
            last_progress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - last_progress > patience) {
            break;
        }
        if (bytes_waiting() != 0) std::this_thread::sleep_for(DRAIN_POLL);
    }
    return !failed_ && bytes_waiting() == 0;
}

}  // namespace host
