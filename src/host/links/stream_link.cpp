#include "host/links/stream_link.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

// Beyond this a stream that takes nothing is given up at close.
constexpr auto DRAIN_PATIENCE = std::chrono::seconds(1);
constexpr auto DRAIN_POLL = std::chrono::milliseconds(1);
// Bytes gone from the front of the queue before it is moved down.
constexpr size_t COMPACT_AFTER = 4096;
// Bytes that go in one write when the machine has not slept: 20 ms of the wire.
constexpr size_t BURST = 64;
constexpr auto LOOK_PERIOD = std::chrono::milliseconds(1);

}  // namespace

void StreamLink::send(uint8_t byte, pc::Nanoseconds) {
    if (!ready()) {
        failed_ = true;  // a byte lost is a link that can no longer be trusted
        return;
    }
    waiting_.push_back(byte);
    if (waiting_.size() - waiting_from_ >= BURST) flush();
}

void StreamLink::before_wait() {
    flush();
    next_look_ = 0;
}

bool StreamLink::time_to_look() {
    const uint64_t now = pc::steady_ns();
    if (now < next_look_) return false;
    next_look_ = now + std::chrono::nanoseconds(LOOK_PERIOD).count();
    return true;
}

void StreamLink::receive(std::vector<uint8_t>& out, pc::Nanoseconds) {
    if (!time_to_look()) return;
    flush();
    uint8_t buffer[256];
    while (!failed_) {
        const long n = read_some(buffer, sizeof buffer);
        if (n < 0) failed_ = true;
        if (n <= 0) return;
        out.insert(out.end(), buffer, buffer + n);
    }
}

void StreamLink::flush() {
    while (!failed_ && waiting_from_ < waiting_.size()) {
        const long n = write_some(waiting_.data() + waiting_from_, waiting_.size() - waiting_from_);
        if (n < 0) failed_ = true;
        if (n <= 0) break;
        waiting_from_ += static_cast<size_t>(n);
    }
    if (waiting_from_ == waiting_.size() || waiting_from_ >= COMPACT_AFTER) {
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(waiting_from_));
        waiting_from_ = 0;
    }
}

void StreamLink::drain() {
    auto last_progress = std::chrono::steady_clock::now();
    while (!failed_ && !waiting_.empty()) {
        const size_t before = waiting_from_;
        flush();
        if (waiting_from_ != before || waiting_.empty()) {
            last_progress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - last_progress > DRAIN_PATIENCE) {
            return;
        }
        std::this_thread::sleep_for(DRAIN_POLL);
    }
}

}  // namespace host
