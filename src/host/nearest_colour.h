// Host colours read back as the PC's standard colours.
#pragma once

#include <cstdint>
#include <limits>

#include "pc/video_renderer.h"

namespace host {

// The index of the nearest of pc::IBM_COLOURS to `rgb` (0x00RRGGBB); a tie goes to the lower index.
inline uint8_t nearest_ibm_colour(uint32_t rgb) {
    uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (uint8_t i = 0; i < pc::IBM_COLOURS.size(); ++i) {
        int distance = 0;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((rgb >> shift) & 0xFF) -
                          static_cast<int>((pc::IBM_COLOURS[i] >> shift) & 0xFF);
            distance += d * d;
        }
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace host
