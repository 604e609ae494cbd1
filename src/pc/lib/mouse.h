// The mouse driver's INT 33h services.
#pragma once

#include <cstdint>

#include "pc/registers.h"

namespace pc {

void mouse_driver_show();                                                                        // AX=0001h
void mouse_driver_hide();                                                                        // AX=0002h
void mouse_driver_set_position(uint16_t x, uint16_t y);                                          // AX=0004h
void mouse_driver_set_x_range(uint16_t min, uint16_t max);                                       // AX=0007h
void mouse_driver_set_y_range(uint16_t min, uint16_t max);                                       // AX=0008h
void mouse_driver_set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t pointer_mask);  // AX=000Ah

// The event handler the driver far-calls with AX = events, BX = buttons, CX = x, DX = y.
struct MouseHandler {
    InterruptHandler handler = nullptr;
    uint16_t mask = 0;
    bool operator==(const MouseHandler&) const = default;
};
// AX=0014h: installs `next` and gives back the handler and mask it replaces.
MouseHandler mouse_driver_swap_handler(MouseHandler next);

}  // namespace pc
