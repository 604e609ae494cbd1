/*
 * Draws through the graph calls on an emulated machine and reads the outcome back from video
 * memory one pixel at a time, so that a missing pixel and a stray one both fail. The graph calls
 * take no machine, so a TestMachine has to exist and a mode has to be set before anything is
 * drawn. Colour, fill mask and pen position carry over from call to call, and the order of the
 * drawing calls matters for that reason. The later tests leave pixels aside and check how modes
 * are chosen, refused and described.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"
#include "pc/lib/graph.h"
#include "pc/planar_memory.h"
#include "support/test_machine.h"
#include "support/video_memory.h"

namespace {

constexpr int16_t MODE_EGA_350 = 0x10;
constexpr int16_t MODE_EGA_200 = 0x0E;
constexpr int16_t MODE_CGA = 0x06;
constexpr int16_t MODE_TEXT = 0x03;
// A row of 640 pixels takes 80 bytes in each plane at 8 pixels a byte, so the visible 350 rows end
// at byte 28000 of a plane.
constexpr uint32_t PLANE_ROWS_350_BYTES = 80 * 350;

using test::colour_at;
using test::with_adapter;

// Drops the fill mask first, since a mask left from earlier drawing would let old pixels show
// through. The mask stays off and the colour stays set afterwards, so a test that needs others
// sets them after this call. The size is that of the 350-line mode.
void fill_screen(int16_t colour) {
    pc::graph_set_fill_mask(nullptr);
    pc::graph_set_color(colour);
    pc::graph_rectangle(pc::Fill::Interior, 0, 0, 639, 349);
}

// The height follows the mode in effect, but the width is fixed, so this suits only modes 640
// pixels wide.
int count_colour(pc::Machine& m, int colour) {
    int n = 0;
    for (int y = 0; y < m.bios_video().height_px(); ++y) {
        for (int x = 0; x < 640; ++x) n += colour_at(m, x, y) == colour;
    }
    return n;
}

// Video memory past the last visible row must stay untouched whatever is drawn.
bool planes_clean_past_the_screen(pc::Machine& m) {
    // Looks at all four planes, because a stray write in one colour may touch only some of them.
    // The test holds only if the tail was clear before the drawing began.
    for (int p = 0; p < 4; ++p) {
        const uint8_t* plane = m.planar_memory().plane(p);
        if (std::any_of(plane + PLANE_ROWS_350_BYTES, plane + pc::PLANE_BYTES, [](uint8_t b) { return b; })) {
            return false;
        }
    }
    return true;
}

struct Pixel {
    int x, y, colour;
};

TEST(Graphics, TransferPanelOutlineShadowAndFaceLandOnTheirPixels) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    fill_screen(9);
    // The panel of cells (8, 17)-(13, 63): pixels 136-511 by 112-195.
    const int x1 = 136, y1 = 112, x2 = 511, y2 = 195;
    pc::graph_set_color(0);
    // Corners are inclusive: the border runs over 136-509 by 112-194, which leaves two columns on
    // the right and one row below for the shadow.
    pc::graph_rectangle(pc::Fill::Border, x1, y1, x2 - 2, y2 - 1);
    // Starting two pixels in keeps (136, 195) and (137, 195) in the background colour, the notch
    // at the lower left.
    pc::graph_move_to(x1 + 2, y2);
    pc::graph_line_to(x2, y2);
    // Goes on from the pen at (511, 195) and stops at row 113, one below the panel's top, for the
    // notch at the upper right. The second column, 510, needs its own move.
    pc::graph_line_to(x2, y1 + 1);
    pc::graph_move_to(x2 - 1, y1 + 1);
    pc::graph_line_to(x2 - 1, y2);
    pc::graph_set_color(7);
    // One pixel inside the border on each side, 137-508 by 113-193, so the outline drawn before it
    // survives.
    pc::graph_rectangle(pc::Fill::Interior, x1 + 1, y1 + 1, x2 - 3, y2 - 2);

    const Pixel expected[] = {
        {136, 112, 0}, {509, 112, 0}, {136, 194, 0}, {509, 194, 0}, {300, 112, 0}, {136, 150, 0},  // outline
        {137, 113, 7}, {508, 113, 7}, {137, 193, 7}, {508, 193, 7}, {300, 150, 7},                 // face
        {510, 113, 0}, {511, 113, 0}, {510, 195, 0}, {511, 195, 0}, {138, 195, 0},                 // shadow
        {510, 112, 9}, {511, 112, 9}, {137, 195, 9}, {136, 195, 9},  // the shadow's notches
        {135, 150, 9}, {512, 150, 9}, {300, 111, 9}, {300, 196, 9},  // outside
    };
    for (const Pixel& p : expected) {
        EXPECT_EQ(colour_at(t.machine, p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST(Graphics, FillMaskIsAlignedToTheScreenAndItsZeroBitsKeepWhatIsThere) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    fill_screen(9);
    const uint8_t desktop[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
    // Set only now, because fill_screen takes the mask away.
    pc::graph_set_fill_mask(desktop);
    pc::graph_set_color(4);
    // Starts at an odd column and row and ends inside a byte, so alignment and both edge masks show.
    pc::graph_rectangle(pc::Fill::Interior, 12, 13, 3, 17);
    // The rectangle's x corners were given right to left, yet columns 3 to 12 are expected to be
    // filled. The scan reaches past the rectangle on each side to catch spilled pixels.
    for (int y = 11; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 3 && x <= 12 && y >= 13 && y <= 17;
            // Bit 7 is the leftmost pixel, and row and column count from the screen's origin, not
            // from the rectangle's corner. At (3, 13) row 5 of the mask is 0x33 and bit 4 is set,
            // so the pixel is inked; at (4, 13) bit 3 is clear and colour 9 stays.
            const bool ink = (desktop[y % 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(colour_at(t.machine, x, y), inside && ink ? 4 : 9) << "(" << x << ", " << y << ")";
        }
    }
    uint8_t read_back[8] = {};
    pc::graph_get_fill_mask(read_back);
    EXPECT_TRUE(std::equal(read_back, read_back + 8, desktop));
}

TEST(Graphics, LinesIncludeBothEndPointsAndLeaveThePenAtTheEnd) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {10, 20, 30, 20},     // horizontal
        {30, 20, 10, 20},     // right to left
        {5, 300, 5, 40},      // vertical, upwards
        {0, 0, 40, 40},       // diagonal
        {100, 10, 103, 200},  // steep, as a waveform column
        {200, 50, 600, 57},   // shallow
        {7, 7, 7, 7},         // a single point
    };
    for (const Case& c : cases) {
        // A new machine for each line, so that the count below sees no pixels of the line before.
        test::TestMachine t;
        ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
        pc::graph_set_color(5);
        pc::graph_move_to(c.x0, c.y0);
        pc::graph_line_to(c.x1, c.y1);
        // The longer axis gives the number of steps: (100, 10) to (103, 200) is 190 steps and 191
        // pixels, and the single point is no steps and one pixel.
        const int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        EXPECT_EQ(colour_at(t.machine, c.x0, c.y0), 5) << c.x0 << "," << c.y0;
        EXPECT_EQ(colour_at(t.machine, c.x1, c.y1), 5) << c.x1 << "," << c.y1;
        EXPECT_EQ(count_colour(t.machine, 5), steps + 1) << "one pixel a step, " << c.x0 << "," << c.y0;
        // The next line starts where this one ended.
        pc::graph_set_color(3);
        // Drawn after the count, because it repaints the old end point in colour 3. No move comes
        // before it, so it shows where the pen was left.
        pc::graph_line_to(c.x1, c.y1 + 1);
        EXPECT_EQ(colour_at(t.machine, c.x1, c.y1), 3);
        EXPECT_EQ(colour_at(t.machine, c.x1, c.y1 + 1), 3);
    }
}

TEST(Graphics, ImageRoundTripsAndInversePutsTheComplementColour) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    // Every colour, on a rectangle that starts and ends inside a byte.
    const int x1 = 5, y1 = 3, x2 = 24, y2 = 10;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            // Twenty neighbouring columns run through all 16 values in each row, and the factor 3
            // shifts the pattern from row to row, so a shifted row or column shows.
            pc::graph_set_color(static_cast<int16_t>((x + 3 * y) % 16));
            pc::graph_set_pixel(x, y);
        }
    }
    const uint32_t size = pc::graph_image_size(x1, y1, x2, y2);
    // The 16 bytes of 0xAB past the stated size are a guard: if taking the image writes too far,
    // they change.
    std::vector<uint8_t> image(size + 16, 0xAB);
    pc::graph_get_image(x1, y1, x2, y2, image.data());
    EXPECT_TRUE(std::all_of(image.begin() + size, image.end(), [](uint8_t b) { return b == 0xAB; }))
        << "the image fits the size it was given";

    fill_screen(0);
    pc::graph_put_image(x1, y1, image.data(), pc::PutAction::Copy);
    pc::graph_put_image(x1 + 100, y1, image.data(), pc::PutAction::Inverse);
    int black_inside = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const int c = (x + 3 * y) % 16;
            EXPECT_EQ(colour_at(t.machine, x, y), c);
            EXPECT_EQ(colour_at(t.machine, x + 100, y), 15 - c);
            // Black inside the images comes from two sources: colour 0 in the copy, and colour 15
            // in the inverse, where 15 - 15 is 0.
            black_inside += (c == 0) + (c == 15);
        }
    }
    // The two images of 20 by 8 cover 320 pixels; the rest of the screen must be black, together
    // with the black pixels the images hold themselves.
    EXPECT_EQ(count_colour(t.machine, 0), 640 * 350 - 2 * 20 * 8 + black_inside) << "nothing drawn outside";

    // Inverting twice gives the cell back, as the text field's cursor relies on.
    std::vector<uint8_t> cell(pc::graph_image_size(x1 + 100, y1, x2 + 100, y2));
    // Inverse writes the complement of the image it is given, so the cell has to be taken again on
    // each pass; putting the first copy twice would not bring the old pixels back.
    for (int i = 0; i < 2; ++i) {
        pc::graph_get_image(x1 + 100, y1, x2 + 100, y2, cell.data());
        pc::graph_put_image(x1 + 100, y1, cell.data(), pc::PutAction::Inverse);
    }
    // At (105, 3) the pattern value is 5 + 9 = 14, so the inverse put left 1 there, and two more
    // inversions must end at 1 again.
    EXPECT_EQ(colour_at(t.machine, x1 + 100, y1), 15 - (x1 + 3 * y1) % 16);
}

// Taken and put on a byte's edge or inside a byte, whole or cut by the screen's edges, an image
// lands pixel for pixel: each pixel where the image put it, none beside it.
TEST(Graphics, ImagesOnAndOffByteEdgesLandPixelForPixel) {
    struct Case {
        int take_x, width, put_x;
    };
    // The columns 3 and 5 take from inside a byte, 67 and 93 put inside one. At 632 only the first
    // 8 of 24 columns fit, at -8 the first 8 are lost, at -16 only the last 8 remain, and 627 with
    // 13 columns ends exactly on column 639.
    const Case cases[] = {
        {0, 16, 0},  {8, 16, 24},   {8, 13, 40},  {3, 16, 64},   {8, 16, 67},
        {5, 21, 93}, {16, 24, 632}, {16, 24, -8}, {16, 24, -16}, {16, 13, 627},
    };
    const int y1 = 20, height = 6;
    // Counted from the image's own corner, so the same formula gives the expected colour wherever
    // the image is put.
    const auto colour_of = [](int dx, int dy) { return (dx * 7 + dy * 3) % 16; };
    for (const Case& c : cases) {
        test::TestMachine t;
        ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
        for (int dy = 0; dy < height; ++dy) {
            for (int dx = 0; dx < c.width; ++dx) {
                pc::graph_set_color(static_cast<int16_t>(colour_of(dx, dy)));
                pc::graph_set_pixel(c.take_x + dx, y1 + dy);
            }
        }
        std::vector<uint8_t> image(
            pc::graph_image_size(c.take_x, y1, c.take_x + c.width - 1, y1 + height - 1));
        pc::graph_get_image(c.take_x, y1, c.take_x + c.width - 1, y1 + height - 1, image.data());
        // Wipes the source pixels too, so that only the put image can be counted.
        fill_screen(0);
        const int put_y = 200;
        pc::graph_put_image(c.put_x, put_y, image.data(), pc::PutAction::Copy);
        int on_screen = 0, lit = 0;
        for (int dy = 0; dy < height; ++dy) {
            for (int dx = 0; dx < c.width; ++dx) {
                const int x = c.put_x + dx;
                // A column cut off by the edge has no pixel to check. Put at -8, the image's
                // column 8 is the first one seen, at x = 0.
                if (x < 0 || x > 639) continue;
                ++on_screen;
                // The pattern holds black pixels that look like the background, so only the others
                // are taken off the expected black count.
                lit += colour_of(dx, dy) != 0;
                EXPECT_EQ(colour_at(t.machine, x, put_y + dy), colour_of(dx, dy))
                    << "taken at " << c.take_x << ", " << c.width << " wide, put at " << c.put_x << ": ("
                    << dx << ", " << dy << ")";
            }
        }
        EXPECT_EQ(count_colour(t.machine, 0), 640 * 350 - lit)
            << "put at " << c.put_x << ": nothing beside it";
        // Guards against a case that lies wholly off the screen and would pass without checking a
        // pixel.
        EXPECT_GT(on_screen, 0);
    }
}

TEST(Graphics, InversePutSwapsBlackAndWhiteInTheCgaMode) {
    test::TestMachine t(with_adapter(pc::Adapter::Cga));
    ASSERT_EQ(pc::graph_set_mode(MODE_CGA), MODE_CGA);
    pc::graph_set_color(15);                                // only bit 0 counts in two colours
    pc::graph_rectangle(pc::Fill::Interior, 8, 9, 11, 16);  // left half of cell (1, 1), odd and even rows
    std::vector<uint8_t> cell(pc::graph_image_size(8, 8, 15, 15));
    // The cell covers rows 8 to 15 while the fill covered 9 to 16, so its top row is black and the
    // fill's last row lies outside it.
    pc::graph_get_image(8, 8, 15, 15, cell.data());
    pc::graph_put_image(8, 8, cell.data(), pc::PutAction::Inverse);
    const Pixel expected[] = {
        {8, 8, 1},  {15, 8, 1},   // white where it was black
        {8, 9, 0},  {11, 15, 0},  // black where it was white
        {12, 9, 1}, {15, 15, 1},  // the right half, black before
        {8, 16, 1}, {7, 12, 0},   // outside the cell: as drawn
    };
    for (const Pixel& p : expected) {
        EXPECT_EQ(colour_at(t.machine, p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
    }

    // Below row 199 lie the unseen tails of both banks; they stay clear.
    pc::graph_rectangle(pc::Fill::Interior, -5, 190, 700, 300);
    EXPECT_EQ(colour_at(t.machine, 639, 199), 1);
    const uint8_t* cga = t.machine.cga_memory().data();
    // Even rows lie in the first bank and odd rows in the one at 0x2000. Each holds 100 rows of 80
    // bytes, 8000 of its 8192, which leaves 192 unseen bytes to check.
    for (const uint32_t bank : {0u, 0x2000u}) {
        EXPECT_TRUE(
            std::all_of(cga + bank + 100 * 80, cga + bank + 0x2000, [](uint8_t b) { return b == 0; }));
    }
}

TEST(Graphics, DrawingIsClippedToTheScreen) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    pc::graph_set_color(2);
    // The extreme corners lie 65535 apart, more than a signed 16-bit difference can hold, so
    // clipping must not depend on one.
    pc::graph_rectangle(pc::Fill::Interior, -32768, -32768, 32767, 32767);
    EXPECT_EQ(count_colour(t.machine, 2), 640 * 350);
    EXPECT_TRUE(planes_clean_past_the_screen(t.machine));

    fill_screen(0);
    pc::graph_set_color(6);
    // Without clipping, (640, 0) would land on (0, 1), (-1, 1) on (639, 0), and (0, 350) on the
    // first byte past the visible rows.
    pc::graph_set_pixel(640, 0);
    pc::graph_set_pixel(-1, 1);
    pc::graph_set_pixel(0, 350);
    pc::graph_set_pixel(32767, -32768);
    EXPECT_EQ(count_colour(t.machine, 6), 0) << "no pixel wraps onto the next row";
    pc::graph_move_to(-32768, -32768);
    pc::graph_line_to(32767, 32767);                            // the diagonal through (0, 0) to (349, 349)
    pc::graph_rectangle(pc::Fill::Border, -10, 340, 700, 400);  // only its top edge is on the screen
    EXPECT_EQ(colour_at(t.machine, 0, 0), 6);
    EXPECT_EQ(colour_at(t.machine, 349, 349), 6);
    EXPECT_EQ(colour_at(t.machine, 639, 340), 6);
    // The diagonal shows 350 pixels and the border's top edge 640; they share (340, 340), which
    // counts once.
    EXPECT_EQ(count_colour(t.machine, 6), 350 + 640 - 1);
    EXPECT_TRUE(planes_clean_past_the_screen(t.machine));
}

TEST(Graphics, ImagesReachingPastTheEdgesComeBackWhereTheyWereTaken) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    pc::graph_set_color(12);
    pc::graph_rectangle(pc::Fill::Interior, 0, 0, 9, 9);
    // The image is 30 by 30, and only its last 10 columns and rows were on the screen when it was
    // taken.
    std::vector<uint8_t> corner(pc::graph_image_size(-20, -20, 9, 9));
    pc::graph_get_image(-20, -20, 9, 9, corner.data());
    fill_screen(0);
    pc::graph_put_image(-20, -20, corner.data(), pc::PutAction::Copy);
    EXPECT_EQ(count_colour(t.machine, 12), 100);
    EXPECT_EQ(colour_at(t.machine, 9, 9), 12);

    // Put at the far corner: only what fits is drawn.
    fill_screen(0);
    pc::graph_put_image(615, 325, corner.data(), pc::PutAction::Copy);
    // The coloured square starts 20 pixels into the image, at (635, 345), so 5 columns and 5 rows
    // of it fit.
    EXPECT_EQ(count_colour(t.machine, 12), 5 * 5);
    EXPECT_EQ(colour_at(t.machine, 639, 349), 12);
    pc::graph_put_image(-25, 100, corner.data(), pc::PutAction::Copy);  // its left half is cut off
    EXPECT_EQ(colour_at(t.machine, 4, 129), 12);
    // From -25 the square covers columns -5 to 4 and rows 120 to 129; 5 columns by 10 rows show,
    // beside the 25 pixels already in the far corner.
    EXPECT_EQ(count_colour(t.machine, 12), 5 * 5 + 5 * 10);
    // At these origins the image is wholly off the screen, and adding its width to 32767 goes past
    // 16 bits; neither put may wrap round and draw.
    pc::graph_put_image(32767, 32767, corner.data(), pc::PutAction::Inverse);
    pc::graph_put_image(-32768, -32768, corner.data(), pc::PutAction::Inverse);
    EXPECT_EQ(count_colour(t.machine, 12), 5 * 5 + 5 * 10);
    EXPECT_TRUE(planes_clean_past_the_screen(t.machine));

    // Wholly off the screen: a header and nothing else.
    std::vector<uint8_t> none(pc::graph_image_size(700, 0, 800, 10));
    pc::graph_get_image(700, 0, 800, 10, none.data());
    pc::graph_put_image(0, 0, none.data(), pc::PutAction::Inverse);
    // The 75 pixels are the 25 and 50 drawn above; an inverse put of the empty image must not have
    // added to them.
    EXPECT_EQ(count_colour(t.machine, 0), 640 * 350 - 75);
}

// The program keeps its own register state between its glyph writes; drawing must not depend on
// it nor change it.
TEST(Graphics, DrawingNeitherObeysNorDisturbsTheAdapterRegisters) {
    test::TestMachine t;
    ASSERT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    pc::EgaGraphicsController& gc = t.machine.graphics_controller();
    // Bit mask 0, XOR, write mode 2 and a map mask of plane 0 alone would each spoil drawing done
    // through the adapter's write path.
    gc.set(pc::GcRegister::BitMask, 0x00);
    gc.set(pc::GcRegister::DataRotate, 0x18);  // XOR
    gc.set(pc::GcRegister::Mode, 0x02);
    t.machine.sequencer().set(pc::SeqRegister::MapMask, 0x01);
    t.machine.planar_memory().plane(2)[0] = 0x5A;
    t.machine.planar_memory().read(0);  // loads the latches

    pc::graph_set_color(12);
    pc::graph_rectangle(pc::Fill::Interior, 0, 0, 15, 3);
    pc::graph_move_to(0, 10);
    pc::graph_line_to(20, 10);
    std::vector<uint8_t> image(pc::graph_image_size(0, 0, 15, 3));
    pc::graph_get_image(0, 0, 15, 3, image.data());
    pc::graph_put_image(100, 0, image.data(), pc::PutAction::Inverse);

    EXPECT_EQ(colour_at(t.machine, 15, 3), 12);
    EXPECT_EQ(colour_at(t.machine, 20, 10), 12);
    // The complement of colour 12 is 15 - 12 = 3.
    EXPECT_EQ(colour_at(t.machine, 100, 0), 3);
    EXPECT_EQ(gc.bit_mask(), 0x00);
    EXPECT_EQ(gc.function(), pc::GcFunction::Xor);
    EXPECT_EQ(gc.write_mode(), 2);
    EXPECT_EQ(t.machine.sequencer().map_mask(), 0x01);
    // The rectangle has since set plane 2 at byte 0 to 0xFF, so a latch still holding 0x5A shows
    // that no drawing or image call reloaded it.
    EXPECT_EQ(t.machine.planar_memory().latch(2), 0x5A);
}

TEST(Graphics, DefaultModeIsTheOneInEffectAtTheFirstModeSet) {
    test::TestMachine t;
    // Read before the first mode set, since that is the mode the default has to bring back.
    const uint8_t start = t.machine.bios_video().mode();
    EXPECT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    EXPECT_EQ(pc::graph_set_mode(MODE_EGA_200), MODE_EGA_200);
    // Two modes were set in between, so going back one step would give 0x10 and fail here.
    EXPECT_EQ(pc::graph_set_mode(pc::GRAPH_DEFAULT_MODE), start);
    EXPECT_EQ(t.machine.bios_video().mode(), start);
    // Back in graphics after a shell: the default is still the start mode.
    EXPECT_EQ(pc::graph_set_mode(MODE_EGA_350), MODE_EGA_350);
    EXPECT_EQ(pc::graph_set_mode(pc::GRAPH_DEFAULT_MODE), start);
}

TEST(Graphics, ModesTheAdapterCannotShowAnswerZeroAndChangeNothing) {
    struct Case {
        pc::Adapter adapter;
        int16_t refused, taken;
    };
    const Case cases[] = {
        {pc::Adapter::Ega64, MODE_EGA_350, MODE_EGA_200},
        {pc::Adapter::Cga, MODE_EGA_350, MODE_CGA},
        {pc::Adapter::Vga, 0x1234, MODE_EGA_350},  // not a mode number at all
        {pc::Adapter::Vga, -2, MODE_EGA_350},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        const uint8_t before = t.machine.bios_video().mode();
        // Zero marks a refusal; a mode that is taken answers with its own number.
        EXPECT_EQ(pc::graph_set_mode(c.refused), 0) << c.refused;
        EXPECT_EQ(t.machine.bios_video().mode(), before);
        EXPECT_EQ(pc::graph_set_mode(c.taken), c.taken);
        // The refused call came first, so this also shows that it did not upset the start mode the
        // default returns to.
        EXPECT_EQ(pc::graph_set_mode(pc::GRAPH_DEFAULT_MODE), before);
    }
}

TEST(Graphics, ConfigurationDescribesTheModeInEffect) {
    struct Case {
        pc::Adapter adapter;
        int16_t mode;
        pc::VideoConfig expected;
    };
    const Case cases[] = {
        {pc::Adapter::Vga,
         MODE_EGA_350,
         {640, 350, 80, 25, 16, 4, 2, MODE_EGA_350, pc::GRAPH_ADAPTER_VGA, pc::GRAPH_MONITOR_ANALOG, 256}},
        {pc::Adapter::Ega64,
         MODE_EGA_200,
         {640, 200, 80, 25, 16, 4, 1, MODE_EGA_200, pc::GRAPH_ADAPTER_EGA, pc::GRAPH_MONITOR_ENHANCED, 64}},
        {pc::Adapter::Cga,
         MODE_CGA,
         {640, 200, 80, 25, 2, 1, 1, MODE_CGA, pc::GRAPH_ADAPTER_CGA, pc::GRAPH_MONITOR_COLOUR, 16}},
        {pc::Adapter::Vga,
         MODE_TEXT,
         {0, 0, 80, 25, 16, 0, 8, MODE_TEXT, pc::GRAPH_ADAPTER_VGA, pc::GRAPH_MONITOR_ANALOG, 256}},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        ASSERT_EQ(pc::graph_set_mode(c.mode), c.mode);
        pc::VideoConfig got{};
        pc::graph_get_config(&got);
        const pc::VideoConfig& e = c.expected;
        // Compared field by field as lists, so a failure prints the whole configuration; a field
        // added to the structure is checked only once it is named in both lists.
        EXPECT_EQ(std::vector<int16_t>({got.num_xpixels, got.num_ypixels, got.num_textcols, got.num_textrows,
                                        got.num_colors, got.bits_per_pixel, got.num_video_pages, got.mode,
                                        got.adapter, got.monitor, got.memory}),
                  std::vector<int16_t>({e.num_xpixels, e.num_ypixels, e.num_textcols, e.num_textrows,
                                        e.num_colors, e.bits_per_pixel, e.num_video_pages, e.mode, e.adapter,
                                        e.monitor, e.memory}))
            << "mode " << c.mode;
        // With 16 colours the start colour is 15, and with 2 it is 1.
        EXPECT_EQ(pc::graph_get_color(), e.num_colors - 1) << "a mode set starts with the highest colour";
    }
}

}  // namespace
