/*
 * Runs every tick that is due, one by one, so a late call catches up without losing any.
 */
#include "pc/timer.h"

namespace pc {

Timer::Timer(Machine& machine) : machine_(machine) {
    machine_.add_scheduled(this);
}

Timer::~Timer() {
    machine_.remove_scheduled(this);
}

void Timer::service(Nanoseconds now) {
    while (next_event(now) <= now) tick();
}

void Timer::tick() {
    ++ticks_;
    BiosDataArea& bda = machine_.bios_data();
    uint32_t count = bda.dword(bda::TIMER_TICKS) + 1;
    if (count >= TICKS_PER_DAY) {
        count = 0;
        bda.set_byte(bda::TIMER_OVERFLOW, 1);
    }
    // Stored before the interrupt, so the hook on 1Ch reads the new count.
    bda.set_dword(bda::TIMER_TICKS, count);
    Registers regs;
    machine_.raise_interrupt(USER_TIMER_VECTOR, regs);
}

}  // namespace pc
