/*
 * Forwards the C-style drawing calls to the machine's Graphics object, which keeps the colour,
 * fill mask and pen between calls. A rectangle or line therefore depends on what the earlier
 * setters left, and a graphics mode has to be set before anything shows.
 */
#include "pc/lib/graph.h"

#include <algorithm>

#include "pc/graphics.h"

namespace pc {

namespace {

Graphics& graphics() {
    return platform_call().graphics();
}

}  // namespace

int16_t graph_set_mode(int16_t mode) {
    return graphics().set_mode(mode);
}

void graph_get_config(VideoConfig* config) {
    Graphics& g = graphics();
    if (config) *config = g.config();
}

void graph_set_color(int16_t colour) {
    graphics().set_colour(colour);
}
int16_t graph_get_color() {
    return graphics().colour();
}

void graph_set_fill_mask(const uint8_t mask[8]) {
    Graphics& g = graphics();
    // Starting from solid is what makes a null mask mean solid; otherwise exactly 8 bytes are read
    // from the caller.
    FillMask m = SOLID_FILL;
    if (mask) std::copy(mask, mask + m.size(), m.begin());
    g.set_fill_mask(m);
}

void graph_get_fill_mask(uint8_t mask[8]) {
    Graphics& g = graphics();
    if (mask) std::copy(g.fill_mask().begin(), g.fill_mask().end(), mask);
}

void graph_rectangle(Fill fill, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graphics().rectangle(fill, x1, y1, x2, y2);
}

void graph_move_to(int16_t x, int16_t y) {
    graphics().move_to(x, y);
}
void graph_line_to(int16_t x, int16_t y) {
    graphics().line_to(x, y);
}
void graph_set_pixel(int16_t x, int16_t y) {
    graphics().set_pixel(x, y);
}

uint32_t graph_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return graphics().image_size(x1, y1, x2, y2);
}

void graph_get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* image) {
    Graphics& g = graphics();
    // The buffer must hold graph_image_size() bytes for the same corners, as no size is passed
    // along to check against.
    if (image) g.get_image(x1, y1, x2, y2, image);
}

void graph_put_image(int16_t x, int16_t y, const uint8_t* image, PutAction action) {
    Graphics& g = graphics();
    if (image) g.put_image(x, y, image, action);
}

}  // namespace pc
