#include "support/test_machine.h"

namespace test {

void TimedInput::pump(pc::Machine& machine) {
    const pc::Nanoseconds now = machine.clock().now();
    while (!events_.empty() && events_.begin()->first <= now) {
        Event e = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        e(machine);
    }
}

pc::Nanoseconds TimedInput::next_pump(pc::Nanoseconds now) const {
    if (events_.empty()) return UINT64_MAX;
    return std::max(now, events_.begin()->first);
}

void TestMachine::run_for_ms(uint64_t ms) {
    const pc::Nanoseconds end = machine.clock().now() + ms * pc::NS_PER_MS;
    while (machine.clock().now() < end) machine.idle(end);
}

}  // namespace test
