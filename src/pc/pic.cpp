#include "pc/pic.h"

namespace pc {

Pic::Pic(Machine& machine) : machine_(machine) {
    machine_.ports().on_read(PIC1_DATA, [this] { return mask_; });
    machine_.ports().on_write(PIC1_DATA, [this](uint8_t v) { mask_ = v; });
    // End-of-interrupt and the other commands are accepted and have no effect here.
    machine_.ports().on_write(PIC1_COMMAND, [](uint8_t) {});
}

Pic::~Pic() {
    machine_.ports().release(PIC1_DATA);
    machine_.ports().release(PIC1_COMMAND);
}

}  // namespace pc
