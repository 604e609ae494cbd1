// The 8259 interrupt controller, as far as a polling program sees it: the mask register on port
// 21h reads back what was written. Nothing is delivered through it.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint16_t PIC1_COMMAND = 0x20;
constexpr uint16_t PIC1_DATA = 0x21;  // OCW1: the interrupt mask register

class Pic {
  public:
    explicit Pic(Machine& machine);
    ~Pic();
    uint8_t mask() const { return mask_; }

  private:
    Machine& machine_;
    uint8_t mask_ = 0xB8;  // IRQ 0, 1, 2 and 6 open, as a BIOS leaves it
};

}  // namespace pc
