// The screen as every drawing Part sees it: the mode and the pixel and text-cell dimensions.
#pragma once

#include <cstdint>

struct ScreenMetrics {
    uint16_t mode;
    uint16_t width_px;
    uint16_t height_px;
    uint16_t text_cols;
    uint16_t text_rows;

    uint16_t cell_width() const { return width_px / text_cols; }
    uint16_t cell_height() const { return height_px / text_rows; }
};
