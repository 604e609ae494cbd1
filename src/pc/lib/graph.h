// The graphics library: primitives by role, drawing into the video memory of the current mode.
#pragma once

#include <cstdint>

namespace pc {

// Eleven words, in this order, as the library's configuration query fills them.
struct VideoConfig {
    int16_t num_xpixels, num_ypixels, num_textcols, num_textrows, num_colors, bits_per_pixel, num_video_pages,
        mode, adapter, monitor, memory;  // memory in KiB
};
constexpr int16_t GRAPH_ADAPTER_MDA = 1, GRAPH_ADAPTER_CGA = 2, GRAPH_ADAPTER_EGA = 3, GRAPH_ADAPTER_VGA = 4;
constexpr int16_t GRAPH_MONITOR_MONO = 1, GRAPH_MONITOR_COLOUR = 2, GRAPH_MONITOR_ENHANCED = 3,
                  GRAPH_MONITOR_ANALOG = 4;

// Sets `mode` and readies the library for it (the screen is cleared; colour the highest, fill mask
// solid, pen at 0, 0); answers the mode, or 0 when the adapter cannot show it. GRAPH_DEFAULT_MODE
// goes back to the mode that was in effect when the program first called this.
constexpr int16_t GRAPH_DEFAULT_MODE = -1;
int16_t graph_set_mode(int16_t mode);
void graph_get_config(VideoConfig* config);

void graph_set_color(int16_t colour);
int16_t graph_get_color();
// Pattern bits 1 take the colour, bits 0 leave the pixel as it is; the pattern is aligned to the
// screen (byte y % 8, bit 7 - x % 8). Bit 7 of a byte is the leftmost pixel; null means solid.
void graph_set_fill_mask(const uint8_t mask[8]);
void graph_get_fill_mask(uint8_t mask[8]);

// Corners in any order, both included. Border: a 1-pixel solid outline; Interior: filled.
enum class Fill : uint8_t { Border, Interior };
void graph_rectangle(Fill fill, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void graph_move_to(int16_t x, int16_t y);
void graph_line_to(int16_t x, int16_t y);  // solid, both end points drawn; the pen moves to (x, y)
void graph_set_pixel(int16_t x, int16_t y);

// Bytes needed to hold the image of (x1, y1)-(x2, y2): of the part on the screen, with a small header.
// An image put back at the top-left corner it was taken from lands where it came from.
uint32_t graph_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void graph_get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* image);
enum class PutAction : uint8_t { Copy, Inverse };  // Inverse puts every colour c as its complement
void graph_put_image(int16_t x, int16_t y, const uint8_t* image, PutAction action);

}  // namespace pc
