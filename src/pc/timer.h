// The BIOS timer tick: channel 0 of the 8253 runs at 1193182 Hz and interrupts every 65536 counts
// (about 18.2 Hz). The BIOS counts the ticks at 0040:006C and calls the user hook on vector 1Ch.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint32_t PIT_FREQUENCY_HZ = 1193182;
constexpr uint32_t PIT_COUNTS_PER_TICK = 65536;
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr uint8_t USER_TIMER_VECTOR = 0x1C;

class Timer final : public Scheduled {
  public:
    explicit Timer(Machine& machine);
    ~Timer() override;

    // Nanoseconds from power-on to tick n. The product is formed in 128 bits: in 64 it wraps after
    // about 281,000 ticks (4.3 hours), and every tick after that would look overdue.
    static Nanoseconds tick_time(uint64_t n) {
        __extension__ typedef unsigned __int128 Wide;
        return static_cast<Nanoseconds>(Wide{n} * PIT_COUNTS_PER_TICK * 1000000000ull / PIT_FREQUENCY_HZ);
    }
    uint64_t ticks_since_power_on() const { return ticks_; }

    Nanoseconds next_event(Nanoseconds) const override { return tick_time(ticks_ + 1); }
    void service(Nanoseconds now) override;

  private:
    void tick();

    Machine& machine_;
    uint64_t ticks_ = 0;
};

}  // namespace pc
