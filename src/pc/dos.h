// Placeholder: to be written.
#pragma once

#include "pc/machine.h"

namespace pc {

class Dos {
public:
    explicit Dos(Machine& machine) : machine_(machine) {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
