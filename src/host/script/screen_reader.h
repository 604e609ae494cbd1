// Reads the 80 x 25 text cells a person sees, character and attribute, back from video memory:
// straight from the character and attribute bytes in the text modes, by matching the pixels of
// each cell against the font the program draws with in the graphics modes. The mouse pointer is
// drawn over the picture, never into video memory, so it is never read.
//
// A graphics cell shows at most two colours. One colour is a blank: a space on that background,
// its foreground unknown (the full block and the other blank glyphs read as a space too). Two
// colours are matched as a glyph in either colour on the other; where both readings are glyphs (a
// half block on one side is the other half block inverted) the reading whose background is that of
// the cell beside it wins, then the one with less ink, then the lower code. A cell whose pixels
// match no glyph, or that shows three colours or more, has no match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace host {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int UNKNOWN_COLOUR = -1;

struct Cell {
    uint8_t ch = ' ';
    bool no_match = false;
    int fg = UNKNOWN_COLOUR;
    int bg = UNKNOWN_COLOUR;
    bool operator==(const Cell&) const = default;
};

// The glyphs a picture is drawn with: codes 0-127 from `low`, 128-255 from `high` (absent: none).
struct GlyphTables {
    const uint8_t* low = nullptr;
    const uint8_t* high = nullptr;
    int height = 14;
};

class ScreenReader {
  public:
    // Reads the machine's video memory in the current mode at every call.
    explicit ScreenReader(pc::Machine& machine) : machine_(&machine) {}
    // Reads a picture of a 16-colour mode in the standard colours (a screenshot read back), cells of
    // 8 x glyphs.height pixels. The picture must outlive the reader.
    ScreenReader(const pc::Frame& picture, GlyphTables glyphs) : picture_(&picture), glyphs_(glyphs) {}

    Cell cell(int row, int col) const;
    // The row's characters in UTF-8, code page 437 mapped to Unicode; U+FFFD where no glyph matched.
    std::string text(int row) const;
    bool contains(std::string_view text) const;
    // The row texts, a line "--", then for every row 80 attributes in two hex digits (background,
    // foreground), '.' for a colour the pixels cannot show and "??" for a cell with no match.
    std::string dump() const;

  private:
    class Decoder;

    pc::Machine* machine_ = nullptr;
    const pc::Frame* picture_ = nullptr;
    GlyphTables glyphs_;
};

}  // namespace host
