// Placeholder: to be written.
#pragma once

#include "pc/machine.h"

namespace pc {

class EgaGraphicsController {
public:
    explicit EgaGraphicsController(Machine& machine) : machine_(machine) {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
