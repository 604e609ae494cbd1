// Placeholder: to be written.
#pragma once

#include "pc/machine.h"

namespace pc {

class EgaSequencer {
public:
    explicit EgaSequencer(Machine& machine) : machine_(machine) {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
