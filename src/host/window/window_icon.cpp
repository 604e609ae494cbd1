/*
 * Draws the window's icon from a small character map and hands it to SDL. icon_picture scales the
 * map to a requested size as a frame, and set_window_icon copies such a frame into a surface for
 * the window.
 */
#include "host/window/window_icon.h"

#include <cstdint>

namespace host {

namespace {

// clang-format off
constexpr const char* ICON[] = {
    "................",
    "................",
    "................",
    ".wkkwkkw|wkkwkk.",
    ".wkkwkkw|wkkwkk.",
    ".wkkwkkw|wkkwkk.",
    ".wkkwkkw|wkkwkk.",
    ".wkkwkkw|wkkwkk.",
    ".wkkwkkw|wkkwkk.",
    ".ww|ww|ww|ww|ww.",
    ".ww|ww|ww|ww|ww.",
    ".ww|ww|ww|ww|ww.",
    ".ww|ww|ww|ww|ww.",
    ".ww|ww|ww|ww|ww.",
    "................",
    "................",
};
// clang-format on

constexpr int ICON_SIZE = 16;
constexpr int ICON_ZOOM = 2;

uint32_t colour_of(char c) {
    switch (c) {
        case 'w':
            return 0xFFAAAAAA;  // the keys, grey as on the title
        case 'k':
            return 0xFF000000;
        case '|':
            return 0xFF555555;
        default:
            return 0xFF0000AA;  // the title's blue
    }
}

}  // namespace

// Each pixel takes the map cell at its scaled-down position: with side 32, columns 0 and 1 both
// read cell 0, and column 31 reads 31 * 16 / 32 = 15, the last one. The alpha byte is masked off
// here, so set_window_icon has to put it back.
pc::Frame icon_picture(int side) {
    pc::Frame picture{side, side, {}};
    picture.pixels.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            picture.pixels.push_back(colour_of(ICON[y * ICON_SIZE / side][x * ICON_SIZE / side]) & 0xFFFFFF);
    }
    return picture;
}

void set_window_icon(SDL_Window* window) {
    constexpr int SIDE = ICON_SIZE * ICON_ZOOM;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    const pc::Frame picture = icon_picture(SIDE);
    for (int y = 0; y < SIDE; ++y) {
        // Rows are stepped by the pitch, in bytes, since a surface may pad its rows.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < SIDE; ++x)
            row[x] = 0xFF000000 | picture.pixels[static_cast<size_t>(y) * SIDE + x];
    }
    // SDL keeps its own copy of the icon, so the surface can be freed straight away.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace host
