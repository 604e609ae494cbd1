// Placeholder: to be written.
#pragma once

#include "pc/machine.h"

namespace pc {

class VideoRenderer {
public:
    explicit VideoRenderer(Machine& machine) : machine_(machine) {}
    void render(Frame& frame) const {
        frame.width = 640;
        frame.height = 350;
        frame.pixels.assign(640 * 350, 0);
    }

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
