/*
 * Emulated time is the later of the host's time since construction and the furthest point run
 * ahead to, so it does not step back while the host catches up.
 */
#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pc {

Nanoseconds steady_ns() {
    return static_cast<Nanoseconds>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

RealClock::RealClock() : origin_(steady_ns()) {}

Nanoseconds RealClock::host_now() const {
    return steady_ns() - origin_;
}

Nanoseconds RealClock::now() const {
    return std::max(host_now(), ahead_to_);
}

void RealClock::wait_until(Nanoseconds when) {
    const Nanoseconds left = real_time_to(when);
    if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

// With the host at 100 ms, 132 ms is accepted and anything later refused; the limit counts from
// host time, so repeated calls cannot stretch the lead.
bool RealClock::run_ahead_to(Nanoseconds when) {
    if (when > host_now() + SLICE) return false;
    ahead_to_ = std::max(ahead_to_, when);
    return true;
}

Nanoseconds RealClock::real_time_to(Nanoseconds when) const {
    const Nanoseconds host = host_now();
    // The comparison comes first because an unsigned difference would wrap for a past `when`.
    return when > host ? when - host : 0;
}

}  // namespace pc
