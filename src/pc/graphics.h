// Placeholder: the graphics library's state (colour, fill mask, pen, start mode); to be written.
#pragma once

#include "pc/machine.h"

namespace pc {

class Graphics {
public:
    explicit Graphics(Machine& machine) : machine_(machine) {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
