// The processor's interrupt flag and the I/O port instructions, as a DOS compiler's intrinsics offer
// them. Every call here is an interrupt point while the flag is set.
#pragma once

#include <cstdint>

namespace pc {

void cpu_disable_interrupts();           // CLI
void cpu_enable_interrupts();            // STI
uint16_t cpu_save_flags();               // PUSHF
void cpu_restore_flags(uint16_t flags);  // POPF: the interrupt flag comes back as it was

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
// OUT DX, AX: an 8-bit card takes the low byte at the port and the high byte at the next one, the
// way an index register and its data register are written in one instruction.
void port_out_word(uint16_t port, uint16_t value);

}  // namespace pc
