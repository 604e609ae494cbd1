// The screen as every drawing Part sees it: the mode and the pixel and text-cell dimensions.
#pragma once

#include <cstdint>

struct ScreenMetrics {
    uint16_t mode;
    uint16_t width_px;
    uint16_t height_px;
    uint16_t text_cols;
    uint16_t text_rows;
};
