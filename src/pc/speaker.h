// The PC speaker, as the BIOS sounds it for a bell: one short tone, heard through the host.
#pragma once

#include "pc/machine.h"

namespace pc {

constexpr unsigned BELL_FREQUENCY_HZ = 896;  // the BIOS's 1331-count divisor
constexpr unsigned BELL_DURATION_MS = 120;

class Speaker {
  public:
    explicit Speaker(Machine& machine) : machine_(machine) {}
    void bell();
    unsigned bells() const { return bells_; }

  private:
    Machine& machine_;
    unsigned bells_ = 0;
};

}  // namespace pc
