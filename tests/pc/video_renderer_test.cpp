/*
 * Checks the picture that the machine renders from its video memory, as RGB values at chosen
 * pixels. Each test builds a machine, puts bits, characters or a cursor into it, calls render and
 * looks up frame.pixels at y * 640 + x. Planar pixels are set in the planes directly, while CGA
 * and text contents go through vram_write. Text is expected in cells 8 pixels wide and 14 high.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/lib/bios.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "support/test_machine.h"

namespace {

using test::with_adapter;

// Bit p of the colour goes to plane p, and pixel 0 of a byte is its top bit: x = 100 is byte 12,
// bit 0x08. The bits are ORed in, so the pixel must start out as colour 0.
void put_planar_pixel(pc::Machine& m, int x, int y, int colour) {
    for (int p = 0; p < 4; ++p) {
        if (colour >> p & 1)
            m.planar_memory().plane(p)[y * 80 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

TEST(VideoRenderer, APixelShowsInItsModesColour) {
    struct Case {
        const char* what;
        pc::Adapter adapter;
        uint8_t mode;
        std::function<void(pc::Machine&)> draw;
        int x, y;
        uint32_t rgb;
        int height;
    };
    // In mode 06h, offset 0x2000 + 80 + 1 is the second line of the odd bank, hence y = 3, and bit
    // 0 of byte 1 is x = 15. In the text case, attribute 0xC0 is background 12 over a blank cell,
    // hence light red.
    const Case cases[] = {
        {"mode 10h brown", pc::Adapter::Vga, 0x10, [](pc::Machine& m) { put_planar_pixel(m, 100, 300, 6); },
         100, 300, 0xAA5500, 350},
        {"mode 10h light magenta", pc::Adapter::Vga, 0x10,
         [](pc::Machine& m) { put_planar_pixel(m, 7, 0, 13); }, 7, 0, 0xFF55FF, 350},
        {"mode 0Eh light blue", pc::Adapter::Ega64, 0x0E,
         [](pc::Machine& m) { put_planar_pixel(m, 639, 199, 9); }, 639, 199, 0x5555FF, 200},
        // Odd pixel rows live in the second bank.
        {"mode 06h odd row", pc::Adapter::Cga, 0x06,
         [](pc::Machine&) { pc::vram_write(pc::CGA_SEGMENT, 0x2000 + 80 + 1, 0x01); }, 15, 3, 0xFFFFFF, 200},
        {"mode 06h even row", pc::Adapter::Cga, 0x06,
         [](pc::Machine&) { pc::vram_write(pc::CGA_SEGMENT, 80 + 1, 0x01); }, 15, 2, 0xFFFFFF, 200},
        {"mode 06h black", pc::Adapter::Cga, 0x06,
         [](pc::Machine&) { pc::vram_write(pc::CGA_SEGMENT, 0x2000 + 80 + 1, 0x01); }, 15, 2, 0x000000, 200},
        // Bit 7 of an attribute is a bright background, not blink.
        {"text background", pc::Adapter::Vga, 0x03,
         [](pc::Machine&) { pc::vram_write(pc::CGA_SEGMENT, (2 * 80 + 3) * 2 + 1, 0xC0); }, 3 * 8 + 4,
         2 * 14 + 5, 0xFF5555, 350},
        {"monochrome text blank", pc::Adapter::Mda, 0x07, [](pc::Machine&) {}, 0, 0, 0x000000, 350},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        pc::bios_set_video_mode(c.mode);
        pc::bios_set_cursor_shape(pc::CURSOR_OFF);
        c.draw(t.machine);
        const pc::Frame frame = t.machine.render(false);
        // The size is asserted before the lookup, which relies on a width of 640 and on enough
        // rows.
        ASSERT_EQ(frame.width, 640) << c.what;
        ASSERT_EQ(frame.height, c.height) << c.what;
        EXPECT_EQ(frame.pixels[c.y * 640 + c.x], c.rgb) << c.what;
    }
}

TEST(VideoRenderer, TextCellsShowTheirGlyphInTheAttributesColours) {
    // The same yellow on blue and the same 14-line glyphs are expected from all three adapters,
    // the monochrome one included; just the segment differs.
    for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Cga, pc::Adapter::Mda}) {
        test::TestMachine t(with_adapter(adapter));
        const uint16_t segment = adapter == pc::Adapter::Mda ? 0xB000 : pc::CGA_SEGMENT;
        pc::bios_set_cursor_shape(pc::CURSOR_OFF);
        pc::vram_write(segment, (4 * 80 + 9) * 2, 'A');
        pc::vram_write(segment, (4 * 80 + 9) * 2 + 1, 0x1E);  // yellow on blue
        const pc::Frame frame = t.machine.render(false);
        const uint8_t* glyph = t.machine.fonts().glyphs_8x14() + 'A' * 14;
        for (int i = 0; i < 14; ++i) {
            for (int x = 0; x < 8; ++x) {
                // Glyph bytes run from the top row down, with the leftmost pixel in bit 7.
                const uint32_t want = (glyph[i] >> (7 - x) & 1) ? 0xFFFF55 : 0x0000AA;
                ASSERT_EQ(frame.pixels[(4 * 14 + i) * 640 + 9 * 8 + x], want) << "row " << i << " x " << x;
            }
        }
    }
}

TEST(VideoRenderer, TheTextCursorIsDrawnPerItsShapeUnlessHidden) {
    struct Case {
        uint16_t shape;
        int first, last;  // pixel rows of the 14-row cell it covers; -1 for none
    };
    const Case cases[] = {
        {0x0607, 12, 13},  // the colour card's two bottom lines, at the bottom of the taller cell
        {0x0007, 0, 13},   // a full block
        {0x0B0C, 11, 12},  // already counted in 14 lines
        {0x2607, -1, -1},  // start-line bit 5: no cursor
        {0x0706, -1, -1},  // start below end: no cursor
    };
    for (const Case& c : cases) {
        test::TestMachine t;
        // Writes the attribute alone: the cell's character stays blank, so any light red pixel in
        // it belongs to the cursor.
        pc::vram_write(pc::CGA_SEGMENT, (5 * 80 + 10) * 2 + 1, 0x1C);  // light red on blue
        pc::bios_set_cursor_position(0, 5, 10);
        pc::bios_set_cursor_shape(c.shape);
        const pc::Frame frame = t.machine.render(false);
        for (int line = 0; line < 14; ++line) {
            // With first and last both -1 no line qualifies, so the whole cell must be background.
            const bool on = line >= c.first && line <= c.last;
            EXPECT_EQ(frame.pixels[(5 * 14 + line) * 640 + 10 * 8 + 3], on ? 0xFF5555u : 0x0000AAu)
                << "shape " << std::hex << c.shape << std::dec << " line " << line;
        }
    }
}

}  // namespace
