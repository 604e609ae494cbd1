/*
 * Checks the 8x8 and 8x14 character tables glyph by glyph, reading the raw bytes the machine
 * exposes. Each table is wrapped in a Font that cuts out one glyph at a time, and most tests run
 * the same checks over both. Some compare exact rows or the pixels at the cell edges, others
 * compare whole glyphs to find blanks and duplicates. The last test ties the 8x8 table to the two
 * separate half tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/high_font.h"
#include "pc/fonts.h"
#include "pc/lib/memory.h"
#include "support/test_machine.h"

namespace {

struct Font {
    const char* name;
    const uint8_t* glyphs;
    int height;

    // Glyphs lie end to end with one byte per row, so a glyph starts at code times height: code
    // B1h in the 8x14 table starts at byte 177 * 14 = 2478. The copy lets glyphs serve as set and
    // map keys. Codes must stay within the table, as nothing here checks them.
    std::vector<uint8_t> glyph(int code) const {
        return {glyphs + code * height, glyphs + (code + 1) * height};
    }
    // The row of single horizontal lines.
    int line_row() const { return height == 8 ? 3 : 6; }
};

class CharacterTables : public ::testing::Test {
  protected:
    std::vector<Font> fonts() {
        pc::Fonts& f = pc.machine.fonts();
        return {{"8x8", f.glyphs_8x8(), 8}, {"8x14", f.glyphs_8x14(), 14}};
    }

    // The member shares its name with the namespace. In the tests, pc.machine means this object,
    // while pc::Fonts still finds the namespace, because lookup before :: ignores variables.
    test::TestMachine pc;
};

bool blank(const std::vector<uint8_t>& glyph) {
    for (uint8_t row : glyph)
        if (row) return false;
    return true;
}

TEST_F(CharacterTables, LineAndBlockGlyphsHaveTheirStatedRows) {
    struct Case {
        // The expected row byte above the line row, on it and below it. DAh, a top left corner,
        // has 00h above, 1Fh from the middle to the right edge on the line, and 10h going down.
        uint8_t code, above, on_line, below;
    };
    const Case cases[] = {
        {0xC4, 0x00, 0xFF, 0x00}, {0xB3, 0x10, 0x10, 0x10}, {0xDA, 0x00, 0x1F, 0x10},
        {0xDB, 0xFF, 0xFF, 0xFF}, {0xDD, 0xF0, 0xF0, 0xF0}, {0xDE, 0x0F, 0x0F, 0x0F},
    };
    for (const Font& font : fonts()) {
        SCOPED_TRACE(font.name);
        const int line = font.line_row();
        for (const Case& c : cases) {
            const std::vector<uint8_t> glyph = font.glyph(c.code);
            for (int row = 0; row < font.height; ++row) {
                const uint8_t want = row < line ? c.above : row == line ? c.on_line : c.below;
                // The unary plus promotes the bytes to int, so a failure prints numbers instead of
                // characters.
                EXPECT_EQ(+glyph[row], +want) << std::hex << "code " << int(c.code) << " row " << row;
            }
        }
        const std::vector<uint8_t> shade = font.glyph(0xB1);
        // Alternate rows are shifted by one pixel, which gives a checkerboard: AAh on even rows,
        // 55h on odd ones.
        for (int row = 0; row < font.height; ++row) EXPECT_EQ(+shade[row], row % 2 ? 0x55 : 0xAA) << row;
    }
}

// Which lines a glyph draws up, down, left and right: 0 none, 1 single, 2 double.
struct Edges {
    uint8_t code;
    // One digit per direction, in the order up, down, left, right. "0101" for DAh means single
    // lines down and right.
    const char* udlr;
};

// clang-format off
constexpr Edges BOX_EDGES[] = {
    {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"},
    {0xB8, "0120"}, {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"},
    {0xBD, "2010"}, {0xBE, "1020"}, {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"},
    {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"}, {0xC5, "1111"}, {0xC6, "1102"},
    {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"}, {0xCB, "0222"},
    {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
    {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"},
    {0xD6, "0201"}, {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
};
// clang-format on

// Single lines cross an edge in the middle (column bit 10h, the line row), double lines one pixel
// either side of it, so that neighbouring cells join.
TEST_F(CharacterTables, LineGlyphsMeetTheirNeighboursAtTheCellEdges) {
    for (const Font& font : fonts()) {
        SCOPED_TRACE(font.name);
        const int line = font.line_row();
        // 28h sets the bits on either side of 10h, namely 20h and 08h.
        const auto across = [](char kind) -> uint8_t { return kind == '1' ? 0x10 : kind == '2' ? 0x28 : 0; };
        const auto column = [&](char kind) {
            std::set<int> rows;
            if (kind == '1') rows = {line};
            // With the line on row 3 of the 8x8 font, a double line touches the edge on rows 2 and
            // 4; in the 8x14 font these are rows 5 and 7.
            if (kind == '2') rows = {line - 1, line + 1};
            return rows;
        };
        for (const Edges& e : BOX_EDGES) {
            SCOPED_TRACE(testing::Message() << std::hex << "code " << int(e.code));
            const std::vector<uint8_t> glyph = font.glyph(e.code);
            std::set<int> left, right;
            for (int row = 0; row < font.height; ++row) {
                // Bit 80h is the leftmost pixel and 01h the rightmost, so these sets hold the rows
                // where the glyph touches each side.
                if (glyph[row] & 0x80) left.insert(row);
                if (glyph[row] & 0x01) right.insert(row);
            }
            EXPECT_EQ(+glyph.front(), +across(e.udlr[0]));
            EXPECT_EQ(+glyph.back(), +across(e.udlr[1]));
            EXPECT_EQ(left, column(e.udlr[2]));
            EXPECT_EQ(right, column(e.udlr[3]));
        }
    }
}

// A screen reader matches cells against the table, so every printable character must be drawn and
// look unlike every other.
TEST_F(CharacterTables, PrintableAsciiGlyphsAreDrawnAndDistinct) {
    for (const Font& font : fonts()) {
        SCOPED_TRACE(font.name);
        std::set<std::vector<uint8_t>> seen;
        for (int code = 0x20; code <= 0x7E; ++code) {
            if (code != 0x20) {
                EXPECT_FALSE(blank(font.glyph(code))) << std::hex << code;
            }
            seen.insert(font.glyph(code));
        }
        // 20h to 7Eh is 95 codes, so a smaller set means two characters share a glyph. Space may
        // be blank but still counts as one.
        EXPECT_EQ(seen.size(), 95u);
    }
}

// Code page 437 draws 00h, space and FFh alike, as blanks; every other glyph is its own.
TEST_F(CharacterTables, OnlyTheThreeBlanksShareAGlyph) {
    for (const Font& font : fonts()) {
        SCOPED_TRACE(font.name);
        std::map<std::vector<uint8_t>, std::vector<int>> codes_of;
        // Codes are visited in ascending order, so each list is sorted and the blanks can be
        // compared with a fixed list.
        for (int code = 0; code < pc::GLYPH_COUNT; ++code) codes_of[font.glyph(code)].push_back(code);
        for (const auto& [glyph, codes] : codes_of) {
            if (blank(glyph)) {
                EXPECT_EQ(codes, (std::vector<int>{0x00, 0x20, 0xFF}));
            } else {
                // The message is built when the check fails. The list is then longer than one, so
                // codes[1] exists.
                EXPECT_EQ(codes.size(), 1u) << std::hex << "codes " << codes[0] << " and " << codes[1];
            }
        }
    }
}

TEST_F(CharacterTables, TheRomFontIsTheLowerHalfAndHighFontTheUpperHalfOfThe8x8Table) {
    const uint8_t* table = pc.machine.fonts().glyphs_8x8();
    // Each half is 128 glyphs of 8 bytes, 1024 bytes; the upper half starts at code 80h.
    EXPECT_EQ(std::memcmp(pc::rom_font_8x8(), table, 128 * 8), 0);
    EXPECT_EQ(std::memcmp(HIGH_FONT, table + 128 * 8, 128 * 8), 0);
}

}  // namespace
