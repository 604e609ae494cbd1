// A headless PC on a virtual clock, bound as the machine the program runs on, with input events
// scheduled at exact virtual times.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "pc/machine.h"

namespace test {

using Event = std::function<void(pc::Machine&)>;

// The window pumps host events one period after its last pump, and the test input does too, so
// that a wait which starves the pump starves it headless as well.
constexpr pc::Nanoseconds PUMP_PERIOD = 5 * pc::NS_PER_MS;

class TimedInput final : public pc::Input {
  public:
    // Runs `event` at the first pump at or after `when`.
    void at(pc::Nanoseconds when, Event event) { events_.emplace(when, std::move(event)); }
    void at_ms(uint64_t ms, Event event) { at(ms * pc::NS_PER_MS, std::move(event)); }

    void pump(pc::Machine& machine) override;
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override;
    bool done() const { return events_.empty(); }

  private:
    std::multimap<pc::Nanoseconds, Event> events_;
    std::optional<pc::Nanoseconds> last_pump_;
};

inline pc::MachineConfig virtual_config(pc::MachineConfig config = {}) {
    config.virtual_time = true;
    return config;
}

// The default set-up on another display adapter.
inline pc::MachineConfig with_adapter(pc::Adapter adapter) {
    pc::MachineConfig config;
    config.adapter = adapter;
    return config;
}

// The host's own clock, for a test of a budget in ticks as a user waits it out; the input then
// pumps only at its events, as a script sitting in one long wait does.
struct RealClock {};

struct TestMachine {
    explicit TestMachine(pc::MachineConfig config = {}) : machine(virtual_config(std::move(config))) {
        machine.set_input(&input);
    }
    TestMachine(RealClock, pc::MachineConfig config = {}) : machine(std::move(config)) {
        machine.set_input(&input);
    }
    ~TestMachine() { machine.set_input(nullptr); }

    uint64_t now_ms() { return machine.clock().now() / pc::NS_PER_MS; }
    // Runs the machine's events until `ms` of virtual time have passed, as an idle program would.
    void run_for_ms(uint64_t ms);

    pc::Machine machine;
    pc::MachineBinding binding{machine};
    TimedInput input;
};

}  // namespace test
