/*
 * Turns the screen, or a picture of one, back into character cells with colours. A Decoder chooses
 * the source and font once, then decodes row by row: text memory gives its cells directly, while
 * pixels go through match(), which looks both colour arrangements up in a GlyphIndex, and
 * resolve(), which settles doubtful cells by their neighbours. The public methods are built on
 * those rows. Glyph indexes are shared by all readers and stay for the life of the process.
 */
#include "host/script/screen_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <optional>
#include <unordered_map>

#include "host/cp437.h"
#include "host/nearest_colour.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"

namespace host {

namespace {

constexpr int CELL_WIDTH = 8;
// CellPixels has room for this many rows, so the glyph height in use must stay within it.
constexpr int MAX_GLYPH_HEIGHT = 14;
constexpr int BYTES_PER_PIXEL_ROW = 80;
constexpr uint8_t CGA_WHITE = 15;

// The colours of one cell, a pixel row after the other.
struct CellPixels {
    int height = 0;
    std::array<uint8_t, CELL_WIDTH * MAX_GLYPH_HEIGHT> colour{};
};

// One way to read a cell: a glyph in one colour on the other.
struct Reading {
    Cell cell;
    // Pixels drawn in the foreground colour; the smaller count breaks a tie in resolve().
    int ink = 0;
};

// No reading means an unknown cell, one is certain, and two mean that a glyph and its inverse are
// both in the font.
struct Candidates {
    std::array<Reading, 2> readings;
    int count = 0;
};

// Glyph bitmaps to codes. Where glyphs look alike, printable ASCII wins, then codes 80h-FFh.
class GlyphIndex {
  public:
    explicit GlyphIndex(const GlyphTables& tables) : height_(tables.height) {
        auto add = [&](int from, int to) {
            for (int code = from; code <= to; ++code) {
                if (const uint8_t* g = glyph(tables, code)) {
                    codes_.emplace(std::string(reinterpret_cast<const char*>(g), height_), code);
                }
            }
        };
        // emplace() keeps the first code stored for a bitmap, so the order of these calls is the
        // order of preference. If 20h and FFh are both blank, a blank reads as 20h.
        add(0x20, 0x7E);
        add(0x80, 0xFF);
        add(0x00, 0x1F);
        add(0x7F, 0x7F);
    }

    std::optional<uint8_t> find(const std::string& bitmap) const {
        const auto it = codes_.find(bitmap);
        if (it == codes_.end()) return std::nullopt;
        return it->second;
    }

  private:
    static const uint8_t* glyph(const GlyphTables& t, int code) {
        // The two halves may lie apart, and a missing one only leaves its codes out. With 8-row
        // glyphs, code 81h starts 8 bytes into `high`.
        if (code < 0x80) return t.low ? t.low + code * t.height : nullptr;
        return t.high ? t.high + (code - 0x80) * t.height : nullptr;
    }

    int height_;
    std::unordered_map<std::string, uint8_t> codes_;
};

// Tests read the screen thousands of times a run, always in the same few fonts: each font's index
// is made once. The key is the glyphs themselves, since a table's address may be used again.
const GlyphIndex& glyph_index(const GlyphTables& tables) {
    // A map's elements stay put when others are added, so a Decoder can hold a pointer to its
    // index.
    static std::map<std::string, GlyphIndex> made;
    // The height leads the key because the same bytes cut into 8 or 14 rows are different glyphs.
    // Each half present must be readable for 80h glyphs, 1024 bytes at height 8.
    std::string key(1, static_cast<char>(tables.height));
    for (const uint8_t* half : {tables.low, tables.high}) {
        if (half) key.append(reinterpret_cast<const char*>(half), 0x80 * tables.height);
        key += half ? '+' : '-';
    }
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(std::move(key), GlyphIndex(tables)).first;
    return it->second;
}

Cell no_match() {
    return Cell{0, true, UNKNOWN_COLOUR, UNKNOWN_COLOUR};
}

// The glyph readings of a cell's pixels.
Candidates match(const CellPixels& px, const GlyphIndex& index) {
    Candidates out;
    const int count = CELL_WIDTH * px.height;
    const uint8_t first = px.colour[0];
    int second = -1;
    for (int i = 0; i < count; ++i) {
        if (px.colour[i] == first) continue;
        if (second >= 0 && px.colour[i] != second) return out;  // three colours
        second = px.colour[i];
    }
    if (second < 0) {
        // A cell of one colour shows only its background, so the foreground stays unknown.
        out.readings[out.count++] = {Cell{' ', false, UNKNOWN_COLOUR, first}, 0};
        return out;
    }
    std::string ink_first(px.height, '\0');
    for (int i = 0; i < count; ++i) {
        // The leftmost pixel is the top bit: pixel 10 is row 1, column 2, and sets 20h in the
        // second byte.
        if (px.colour[i] == first) ink_first[i / CELL_WIDTH] |= static_cast<char>(0x80 >> (i % CELL_WIDTH));
    }
    std::string ink_second = ink_first;
    // With just two colours, the second's bitmap is the complement of the first's. If the first
    // covers 20 of 64 pixels, the second covers 44.
    for (char& c : ink_second) c = static_cast<char>(~c);
    int first_pixels = 0;
    for (char c : ink_first) first_pixels += std::popcount(static_cast<uint8_t>(c));
    if (const auto code = index.find(ink_first)) {
        out.readings[out.count++] = {Cell{*code, false, first, second}, first_pixels};
    }
    if (const auto code = index.find(ink_second)) {
        out.readings[out.count++] = {Cell{*code, false, second, first}, count - first_pixels};
    }
    return out;
}

// Picks between two glyph readings of the cell at `col`, as the class comment says.
Cell resolve(const std::array<Candidates, SCREEN_COLS>& row, int col, int left_bg) {
    const Candidates& c = row[col];
    if (c.count == 0) return no_match();
    if (c.count == 1) return c.readings[0].cell;
    // A right neighbour helps only when it has a single reading, as it is not resolved yet.
    const Candidates* right = col + 1 < SCREEN_COLS && row[col + 1].count == 1 ? &row[col + 1] : nullptr;
    // The left background is tried first. For blue on white or white on blue beside a blue
    // background, white on blue wins.
    for (int bg : {left_bg, right ? right->readings[0].cell.bg : UNKNOWN_COLOUR}) {
        for (const Reading& r : c.readings) {
            if (bg != UNKNOWN_COLOUR && r.cell.bg == bg) return r.cell;
        }
    }
    const Reading& a = c.readings[0];
    const Reading& b = c.readings[1];
    // Without help from a neighbour, the glyph with less ink is taken, since strokes usually cover
    // less than their background; at equal ink the lower code makes the result fixed.
    if (a.ink != b.ink) return a.ink < b.ink ? a.cell : b.cell;
    return a.cell.ch <= b.cell.ch ? a.cell : b.cell;
}

}  // namespace

// What one call reads from: the video memory of the mode in effect, or a picture.
class ScreenReader::Decoder {
  public:
    explicit Decoder(const ScreenReader& reader) {
        if (reader.picture_) {
            picture_ = reader.picture_;
            source_ = Source::Picture;
            glyphs_ = reader.glyphs_;
        } else {
            machine_ = reader.machine_;
            choose_source();
        }
        index_ = &glyph_index(glyphs_);
    }

    std::array<Cell, SCREEN_COLS> row(int r) const {
        std::array<Cell, SCREEN_COLS> cells;
        if (source_ == Source::Text) {
            for (int c = 0; c < SCREEN_COLS; ++c) cells[c] = text_cell(r, c);
            return cells;
        }
        std::array<Candidates, SCREEN_COLS> candidates;
        for (int c = 0; c < SCREEN_COLS; ++c) candidates[c] = match(pixels(r, c), *index_);
        int left_bg = UNKNOWN_COLOUR;
        for (int c = 0; c < SCREEN_COLS; ++c) {
            cells[c] = resolve(candidates, c, left_bg);
            // An unmatched cell passes on an unknown background, which leaves the next cell to its
            // right neighbour.
            left_bg = cells[c].bg;
        }
        return cells;
    }

  private:
    enum class Source : uint8_t { Text, Planar, Cga, Picture };

    void choose_source() {
        const pc::BiosVideo& video = machine_->bios_video();
        const int h = video.char_height();
        if (!video.is_graphics_mode()) {
            source_ = Source::Text;
        } else if (video.is_planar_mode()) {
            source_ = Source::Planar;
            // One table serves all 256 codes here, so the high half begins 80h glyphs in: 1792
            // bytes at height 14.
            const uint8_t* table = machine_->vectors().get(pc::GRAPHICS_FONT_VECTOR).table;
            glyphs_ = {table, table ? table + 0x80 * h : nullptr, h};
        } else {
            source_ = Source::Cga;
            // The high half comes from a vector that need not point to a table; without one, codes
            // from 80h up find no match.
            const pc::Vector& high = machine_->vectors().get(pc::HIGH_FONT_VECTOR);
            glyphs_ = {machine_->fonts().glyphs_8x8(),
                       high.kind == pc::Vector::Kind::Table ? high.table : nullptr, h};
        }
    }

    Cell text_cell(int r, int c) const {
        const uint16_t base = machine_->bios_data().word(pc::bda::VIDEO_PAGE_OFFSET);
        // A cell is a character byte and then its attribute, so column 5 of row 0 lies 10 bytes
        // past the page start. Attribute 1Fh gives foreground 15 on background 1.
        const uint16_t at = static_cast<uint16_t>(base + (r * SCREEN_COLS + c) * 2);
        const uint8_t attribute = machine_->cga_memory().read(at + 1);
        return Cell{machine_->cga_memory().read(at), false, attribute & 0x0F, attribute >> 4};
    }

    CellPixels pixels(int r, int c) const {
        CellPixels px;
        px.height = glyphs_.height;
        for (int y = 0; y < px.height; ++y) {
            uint8_t* row = &px.colour[y * CELL_WIDTH];
            const int screen_y = r * px.height + y;
            if (source_ == Source::Picture) {
                for (int x = 0; x < CELL_WIDTH; ++x) row[x] = picture_colour(c * CELL_WIDTH + x, screen_y);
            } else {
                memory_row(c, screen_y, row);
            }
        }
        return px;
    }

    // The eight pixels of one glyph row, read a byte a plane as the hardware stores them.
    void memory_row(int c, int y, uint8_t* colour) const {
        std::fill(colour, colour + CELL_WIDTH, 0);
        if (source_ == Source::Planar) {
            const int at = y * BYTES_PER_PIXEL_ROW + c;
            for (int p = 0; p < pc::PLANE_COUNT; ++p) {
                const uint8_t bits = machine_->planar_memory().plane(p)[at];
                // Plane p supplies bit p of the colour: a pixel set in planes 0 and 2 is colour 5.
                for (int x = 0; x < CELL_WIDTH; ++x) colour[x] |= ((bits >> (7 - x)) & 1) << p;
            }
            return;
        }
        // Odd pixel rows live in their own bank, and each bank counts every second row. Row 5,
        // column 3 is byte 2 * 80 + 3 = 163 of the odd bank.
        const int at = (y & 1) * pc::CGA_ODD_BANK + (y >> 1) * BYTES_PER_PIXEL_ROW + c;
        const uint8_t bits = machine_->cga_memory().read(static_cast<uint16_t>(at));
        for (int x = 0; x < CELL_WIDTH; ++x) colour[x] = ((bits >> (7 - x)) & 1) ? CGA_WHITE : 0;
    }

    uint8_t picture_colour(int x, int y) const {
        // Cells beyond the edge of a small picture read as colour 0 instead of running past its
        // pixels.
        if (x >= picture_->width || y >= picture_->height) return 0;
        return nearest_ibm_colour(picture_->pixels[y * picture_->width + x]);
    }

    pc::Machine* machine_ = nullptr;
    const pc::Frame* picture_ = nullptr;
    Source source_ = Source::Text;
    GlyphTables glyphs_;
    const GlyphIndex* index_ = nullptr;
};

Cell ScreenReader::cell(int row, int col) const {
    // The whole row is decoded for one cell, because a doubtful one depends on its neighbours.
    return Decoder(*this).row(row)[col];
}

namespace {

std::string row_text(const std::array<Cell, SCREEN_COLS>& cells) {
    std::string out;
    for (const Cell& c : cells) append_utf8(out, c.no_match ? REPLACEMENT_CHARACTER : cp437_to_unicode(c.ch));
    return out;
}

char hex_digit(int colour) {
    return colour == UNKNOWN_COLOUR ? '.' : "0123456789ABCDEF"[colour];
}

std::string row_attributes(const std::array<Cell, SCREEN_COLS>& cells) {
    std::string out;
    for (const Cell& c : cells) {
        // Background comes first, as in an attribute byte written in hex: 15 on 1 gives "1F", and
        // a blank on 1 gives "1.".
        out += c.no_match ? '?' : hex_digit(c.bg);
        out += c.no_match ? '?' : hex_digit(c.fg);
    }
    return out;
}

}  // namespace

std::string ScreenReader::text(int row) const {
    return row_text(Decoder(*this).row(row));
}

bool ScreenReader::contains(std::string_view text) const {
    const Decoder decoder(*this);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        // Each row is searched alone, so text that runs over onto the next row is not found.
        if (row_text(decoder.row(r)).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string ScreenReader::dump() const {
    const Decoder decoder(*this);
    std::array<std::array<Cell, SCREEN_COLS>, SCREEN_ROWS> rows;
    // Rows are decoded once and used for both halves, so the characters and colours describe the
    // same reading.
    for (int r = 0; r < SCREEN_ROWS; ++r) rows[r] = decoder.row(r);
    std::string out;
    for (const auto& cells : rows) out += row_text(cells) + '\n';
    out += "--\n";
    for (const auto& cells : rows) out += row_attributes(cells) + '\n';
    return out;
}

}  // namespace host
