#include "support/test_machine.h"

#include <algorithm>

namespace test {

void TimedInput::pump(pc::Machine& machine) {
    const pc::Nanoseconds now = machine.clock().now();
    last_pump_ = now;
    while (!events_.empty() && events_.begin()->first <= now) {
        Event e = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        e(machine);
    }
}

pc::Nanoseconds TimedInput::next_pump(pc::Nanoseconds now) const {
    if (events_.empty()) return UINT64_MAX;
    // A pump with nothing due changes nothing, so the pumps between events are left out.
    const pc::Nanoseconds period_over = last_pump_ ? *last_pump_ + PUMP_PERIOD : 0;
    return std::max({now, period_over, events_.begin()->first});
}

void TestMachine::run_for_ms(uint64_t ms) {
    const pc::Nanoseconds end = machine.clock().now() + ms * pc::NS_PER_MS;
    while (machine.clock().now() < end) machine.idle(end);
}

}  // namespace test
