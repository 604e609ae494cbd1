/*
 * Builds the help text and paints it over a copy of a picture. key_overlay_lines() joins the fixed
 * list with a line for each sample folder, and with_key_overlay() takes such lines, sizes a box
 * for them in whole character cells, centres and fills it, then has draw_text() set the glyphs.
 * The picture passed in stays unchanged.
 */
#include "host/window/key_overlay.h"

#include <algorithm>
#include <cstdint>

#include "pc/video_renderer.h"

namespace host {

namespace {

constexpr int GLYPH_WIDTH = 8;
constexpr uint32_t TEXT_COLOUR = 0xFFFFFF, BOX_COLOUR = 0x0000AA;
constexpr int MARGIN_CELLS = 1;

// What F1 tells, with the environment's folder names after it.
constexpr const char* KEYS[] = {
    "The window's own keys (never the program's)",
    "",
    "F1            this list; any key or click closes it",
    "Alt-Enter     fullscreen on and off",
    "F12           listen to the sample in memory; again: stop",
    "Print Screen  korvanta-DATE-TIME.png of the screen, here",
    "Ctrl-F12      pick a sound file (WAV, AIFF, FLAC, ...)",
    "Drop a file   it is loaded and sent to the S612",
    "",
    "Sample files are read from:",
};

struct Folder {
    const char* variable;
    const char* format;
};
constexpr Folder FOLDERS[] = {{"S612", ".612"}, {"S612SV", ".SMP"}, {"S612SYX", ".SYX"}};

std::string folder_of(const std::vector<std::string>& environment, const char* variable) {
    const std::string prefix = std::string(variable) + "=";
    for (const std::string& e : environment) {
        // The "=" in the prefix keeps S612 from matching S612SV=, and an empty value counts as no
        // folder named.
        if (e.rfind(prefix, 0) == 0 && e.size() > prefix.size()) return e.substr(prefix.size());
    }
    return "the current folder";
}

void draw_text(pc::Frame& frame, int left, int top, const std::string& text, const uint8_t* font,
               int cell_height) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 127 from becoming negative offsets into the font where char
        // is signed.
        const uint8_t* glyph = font + static_cast<uint8_t>(text[i]) * cell_height;
        for (int row = 0; row < cell_height; ++row) {
            for (int bit = 0; bit < GLYPH_WIDTH; ++bit) {
                const int x = left + static_cast<int>(i) * GLYPH_WIDTH + bit, y = top + row;
                // Bit 7 is the leftmost pixel. Lines are not shortened when the box is, so what
                // passes the right or bottom edge is dropped here.
                if (x >= frame.width || y >= frame.height || !(glyph[row] & (0x80 >> bit))) continue;
                frame.pixels[static_cast<size_t>(y) * frame.width + x] = TEXT_COLOUR;
            }
        }
    }
}

}  // namespace

std::vector<std::string> key_overlay_lines(const std::vector<std::string>& environment) {
    std::vector<std::string> lines(std::begin(KEYS), std::end(KEYS));
    for (const Folder& f : FOLDERS) {
        lines.push_back(std::string("  ") + f.format + "  " + f.variable + ": " +
                        folder_of(environment, f.variable));
    }
    return lines;
}

pc::Frame with_key_overlay(const pc::Frame& picture, const std::vector<std::string>& lines,
                           const uint8_t* font, int cell_height) {
    pc::Frame frame = picture;
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // On the screen's own grid of cells, as the program's windows are.
    const int columns = std::min(frame.width / GLYPH_WIDTH, static_cast<int>(longest) + 2 * MARGIN_CELLS);
    // Limited to the rows the picture has, so that the fill below stays inside its pixels.
    const int rows = std::min(frame.height / cell_height, static_cast<int>(lines.size()) + 2 * MARGIN_CELLS);
    const int width = columns * GLYPH_WIDTH, height = rows * cell_height;
    // Halved in cells and only then turned into pixels, which keeps the box on the grid: 61
    // columns on a 640 pixel picture start at (80 - 61) / 2 * 8 = 72.
    const int left = (frame.width / GLYPH_WIDTH - columns) / 2 * GLYPH_WIDTH;
    const int top = (frame.height / cell_height - rows) / 2 * cell_height;
    for (int y = top; y < top + height; ++y)
        std::fill_n(frame.pixels.begin() + y * frame.width + left, width, BOX_COLOUR);
    for (size_t i = 0; i < lines.size(); ++i) {
        draw_text(frame, left + MARGIN_CELLS * GLYPH_WIDTH,
                  top + (static_cast<int>(i) + MARGIN_CELLS) * cell_height, lines[i], font, cell_height);
    }
    return frame;
}

}  // namespace host
