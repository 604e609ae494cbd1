// The video BIOS (INT 10h) for the configured adapter: mode set and query, cursor position and
// shape in the BIOS data area, teletype output in text and graphics modes, EGA information.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

class BiosVideo {
public:
    explicit BiosVideo(Machine& machine);

    // AH=00h. A mode the adapter cannot show leaves the current mode as it was.
    void set_mode(uint8_t mode);
    uint8_t mode() const;
    bool is_graphics_mode() const;
    bool is_planar_mode() const;   // 0Dh-10h
    int width_px() const;          // of the current mode; text modes: 640
    int height_px() const;         // 200 or 350

    void teletype(uint8_t ch, uint8_t page, uint8_t colour);  // AH=0Eh

private:
    Machine& machine_;
};

}  // namespace pc
