#include "pc/clock.h"

#include <chrono>
#include <thread>

namespace pc {

namespace {

Nanoseconds steady_ns() {
    return static_cast<Nanoseconds>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

RealClock::RealClock() : origin_(steady_ns()) {}

Nanoseconds RealClock::now() const {
    return steady_ns() - origin_;
}

void RealClock::wait_until(Nanoseconds when) {
    const Nanoseconds now_ns = now();
    if (when > now_ns) std::this_thread::sleep_for(std::chrono::nanoseconds(when - now_ns));
}

}  // namespace pc
