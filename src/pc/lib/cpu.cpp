/*
 * Turns the processor's flag and port instructions into calls on the machine object. Disabling and
 * saving poll before they touch the flag; enabling and restoring set it first, so their poll
 * already sees the new state.
 */
#include "pc/lib/cpu.h"

#include "pc/machine.h"

namespace pc {

void cpu_disable_interrupts() {
    Machine& m = platform_poll();
    m.set_interrupts_enabled(false);
    m.count_program_cli();
}

void cpu_enable_interrupts() {
    Machine& m = current_machine();
    m.set_interrupts_enabled(true);
    m.poll_point();
}

uint16_t cpu_save_flags() {
    Machine& m = platform_poll();
    return m.interrupts_enabled() ? FLAG_INTERRUPT : 0;
}

void cpu_restore_flags(uint16_t flags) {
    Machine& m = current_machine();
    // Just the FLAG_INTERRUPT bit counts, the one cpu_save_flags returns.
    m.set_interrupts_enabled((flags & FLAG_INTERRUPT) != 0);
    m.poll_point();
}

uint8_t port_in(uint16_t port) {
    Machine& m = platform_poll();
    return m.ports().in(port);
}

void port_out(uint16_t port, uint8_t value) {
    Machine& m = platform_call();
    m.ports().out(port, value);
}

void port_out_word(uint16_t port, uint16_t value) {
    Machine& m = platform_call();
    m.ports().out_word(port, value);
}

}  // namespace pc
