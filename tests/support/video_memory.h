// Pixels read straight from video memory, without the adapter's registers, for tests that check
// what a drawing left there.
#pragma once

#include <cstdint>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/machine.h"
#include "pc/planar_memory.h"

namespace test {

// The colour of pixel (x, y): one bit of the interleaved CGA memory in mode 06h, four planes of
// 80 bytes a row in the others.
inline int colour_at(pc::Machine& m, int x, int y) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    if (m.bios_video().mode() == 0x06)
        return (m.cga_memory().data()[(y % 2) * 0x2000 + (y / 2) * 80 + x / 8] & bit) ? 1 : 0;
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= (m.planar_memory().plane(p)[y * 80 + x / 8] & bit) ? 1 << p : 0;
    return colour;
}

}  // namespace test
