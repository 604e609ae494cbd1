/*
 * Tests the four-plane video memory through the same ports and segment accesses a program uses,
 * and compares it with the plane bytes read directly. Registers keep their values between
 * accesses, and the latches hold what the last read through the segment loaded, so the result of a
 * write depends on the calls before it. The tests therefore set a mode, fill the planes, read to
 * load the latches, program the registers and write last. Further tests cover register read-back,
 * how segments map to each adapter's memory, and the check on block copies.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/cga_memory.h"
#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"
#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "support/test_machine.h"

namespace {

using Planes = std::array<uint8_t, 4>;

// 1234h = 4660 = 58 x 80 + 20, so in mode 10h this byte shows pixels 160 to 167 of row 58.
constexpr uint16_t AT = 0x1234;

using test::with_adapter;

// The index has to go out first, since it decides which register the data port reaches. It stays
// selected afterwards, so a later read of the data port sees the last register written here.
void gc(uint8_t reg, uint8_t value) {
    pc::port_out(pc::GC_INDEX, reg);
    pc::port_out(pc::GC_DATA, value);
}

// Sequencer register 2: bit p lets writes reach plane p, and a plane whose bit is 0 keeps its
// byte.
void map_mask(uint8_t mask) {
    pc::port_out(pc::SEQ_INDEX, 2);
    pc::port_out(pc::SEQ_DATA, mask);
}

// Stores straight into the planes, past the latches, the map mask and the write mode, so a test
// can prepare memory without changing the state it examines.
void put_planes(pc::Machine& m, uint16_t at, const Planes& bytes) {
    for (int p = 0; p < 4; ++p) m.planar_memory().plane(p)[at] = bytes[p];
}

// Reads the planes directly, because a read through the segment would reload the latches and
// return a single byte.
Planes planes_at(pc::Machine& m, uint16_t at) {
    Planes got{};
    for (int p = 0; p < 4; ++p) got[p] = m.planar_memory().plane(p)[at];
    return got;
}

// A row gives the registers, the byte written, the latches before it and the four plane bytes
// expected after it. Each row runs on a new machine, so no register value carries over.
TEST(PlanarMemory, WritesCombineDataLatchesAndRegistersAsTheHardwareDoes) {
    struct Case {
        const char* what;
        // Bits 0 to 2 of rotate are the rotation to the right, and bits 3 and 4 choose replace,
        // AND, OR or XOR. enable says which planes take their bit of set_reset in place of the
        // written byte.
        uint8_t mode, rotate, set_reset, enable, bit_mask, map_mask, value;
        Planes latched, expected;
    };
    // The planes differ from one another, so a result built from the wrong plane's latch shows up.
    // For the AND row, CCh gives CCh & F0h = C0h in plane 0 and CCh & 0Fh = 0Ch in plane 1.
    const Planes latched = {0xF0, 0x0F, 0xAA, 0x55};
    // Where the bit mask is 0 the latched bit survives. For write mode 2 with value 6 and mask
    // C3h, plane 1 is selected and gives C3h | (0Fh & 3Ch) = CFh, while plane 0 is not and gives
    // F0h & 3Ch = 30h.
    const Case cases[] = {
        {"write mode 0 replaces", 0, 0x00, 0, 0, 0xFF, 0x0F, 0x3C, latched, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"rotate right by 4", 0, 0x04, 0, 0, 0xFF, 0x0F, 0x12, latched, {0x21, 0x21, 0x21, 0x21}},
        {"AND with the latches", 0, 0x08, 0, 0, 0xFF, 0x0F, 0xCC, latched, {0xC0, 0x0C, 0x88, 0x44}},
        {"OR with the latches", 0, 0x10, 0, 0, 0xFF, 0x0F, 0x81, latched, {0xF1, 0x8F, 0xAB, 0xD5}},
        {"XOR with the latches", 0, 0x18, 0, 0, 0xFF, 0x0F, 0xFF, latched, {0x0F, 0xF0, 0x55, 0xAA}},
        {"set/reset feeds the enabled planes",
         0,
         0x00,
         0x05,
         0x03,
         0xFF,
         0x0F,
         0x3C,
         latched,
         {0xFF, 0x00, 0x3C, 0x3C}},
        {"bit mask keeps the latched bits",
         0,
         0x00,
         0,
         0,
         0x0F,
         0x0F,
         0x00,
         latched,
         {0xF0, 0x00, 0xA0, 0x50}},
        {"map mask leaves planes alone", 0, 0x00, 0, 0, 0xFF, 0x0A, 0x00, {}, {0x11, 0x00, 0x33, 0x00}},
        {"write mode 1 copies the latches", 1, 0x18, 0, 0x0F, 0xFF, 0x0F, 0x00, latched, latched},
        {"write mode 2: the colour bits fill their planes",
         2,
         0x00,
         0,
         0,
         0xFF,
         0x0F,
         0x09,
         latched,
         {0xFF, 0x00, 0x00, 0xFF}},
        {"write mode 2 under a bit mask", 2, 0x00, 0, 0, 0xC3, 0x0F, 0x06, latched, {0x30, 0xCF, 0xEB, 0x14}},
        // rotr(0x81, 1) = C0h narrows the bit mask F0h to C0h; set/reset 6 is the colour.
        {"write mode 3: set/reset under the rotated byte",
         3,
         0x01,
         0x06,
         0,
         0xF0,
         0x0F,
         0x81,
         latched,
         {0x30, 0xCF, 0xEA, 0x15}},
    };
    for (const Case& c : cases) {
        test::TestMachine t;
        pc::bios_set_video_mode(0x10);
        // The latches come from a read of another byte; the target starts out as 11 22 33 44.
        put_planes(t.machine, 0, c.latched);
        put_planes(t.machine, AT, {0x11, 0x22, 0x33, 0x44});
        // The value is dropped; the read is there to load all four latches. It must come after
        // byte 0 is filled and before the write, and reading the target instead would latch 11 22
        // 33 44.
        pc::vram_read(pc::EGA_SEGMENT, 0);
        gc(3, c.rotate);
        gc(0, c.set_reset);
        gc(1, c.enable);
        gc(5, c.mode);
        gc(8, c.bit_mask);
        map_mask(c.map_mask);
        pc::vram_write(pc::EGA_SEGMENT, AT, c.value);
        EXPECT_EQ(planes_at(t.machine, AT), c.expected) << c.what;
    }
}

// The text renderer's way to draw one glyph row: foreground in the low nibble, background high.
void draw_glyph_row(uint16_t at, uint8_t glyph, uint8_t attribute) {
    gc(3, 0x00);
    // In write mode 2 the low four bits of the written byte are a colour, one bit for each plane.
    gc(5, 0x02);
    // Only the glyph's set bits take the foreground. The other bits are filled from whatever the
    // latches hold and are put right by the second write.
    gc(8, glyph);
    pc::vram_write(pc::EGA_SEGMENT, at, attribute & 0x0F);
    // Loads the latches with the foreground just drawn. Without this read, the second write would
    // fill the glyph's bits from older latches and lose the foreground.
    pc::vram_read(pc::EGA_SEGMENT, at);
    gc(8, static_cast<uint8_t>(~glyph));
    pc::vram_write(pc::EGA_SEGMENT, at, attribute >> 4);
    // Opens the bit mask again and goes back to write mode 0, so that later plain writes store
    // whole bytes.
    gc(8, 0xFF);
    gc(5, 0x00);
}

TEST(PlanarMemory, ACellDrawnTwiceShowsOnlyTheSecondWhateverTheLatchesHeld) {
    test::TestMachine t;
    pc::bios_set_video_mode(0x10);
    put_planes(t.machine, 0, {0xFF, 0xFF, 0xFF, 0xFF});
    pc::vram_read(pc::EGA_SEGMENT, 0);  // latches full of white
    draw_glyph_row(AT, 0x3C, 0x4E);     // yellow on red
    draw_glyph_row(AT, 0x81, 0x17);     // light grey on blue
    for (int x = 0; x < 8; ++x) {
        const bool ink = (0x81 >> (7 - x)) & 1;
        // 81h sets the outer two pixels, so x 0 and 7 show the low nibble of 17h, colour 7, and
        // the six between show the high nibble, colour 1. Nothing of 4Eh or the white latches may
        // remain.
        EXPECT_EQ(t.machine.planar_memory().pixel((AT % 80) * 8 + x, AT / 80), ink ? 7 : 1) << "x " << x;
    }
}

TEST(PlanarMemory, ReadMapSelectAndColourCompareAnswerFromTheLatches) {
    test::TestMachine t;
    pc::bios_set_video_mode(0x10);
    put_planes(t.machine, AT, {0x01, 0x02, 0x04, 0x08});
    for (uint8_t p = 0; p < 4; ++p) {
        gc(4, p);
        EXPECT_EQ(pc::vram_read(pc::EGA_SEGMENT, AT), 1 << p) << "plane " << int(p);
        // 3 - p is never the selected plane p, so this shows that a read also loads the latches of
        // planes it does not return.
        EXPECT_EQ(t.machine.planar_memory().latch(3 - p), 8 >> p) << "every latch is loaded";
    }
    // Read mode 1: pixel 6 has colour 2; with plane 0 not cared about, pixel 7 (colour 1) and
    // the colour-0 pixels match colour 0 too, pixel 0 (colour 8) neither.
    put_planes(t.machine, AT, {0x01, 0x02, 0x00, 0x80});
    // Bit 3 selects read mode 1, where a read returns a 1 for each pixel that matches the colour
    // in register 2. Register 7 lists the planes that take part in the comparison.
    gc(5, 0x08);
    gc(2, 0x02);
    gc(7, 0x0F);
    EXPECT_EQ(pc::vram_read(pc::EGA_SEGMENT, AT), 0x02);
    gc(2, 0x00);
    gc(7, 0x0E);
    // With plane 0 left out, just pixel 6 (plane 1) and pixel 0 (plane 3) differ from colour 0.
    // Their bits are 02h and 80h, and FFh without 82h is 7Dh.
    EXPECT_EQ(pc::vram_read(pc::EGA_SEGMENT, AT), 0x7D);
}

TEST(PlanarMemory, PlanesSavedByReadMapAndRestoredByMapMaskComeBackWhole) {
    test::TestMachine t;
    pc::bios_set_video_mode(0x10);
    for (int p = 0; p < 4; ++p) {
        // The term p x 51 gives the planes different bytes at the same offset, so a mix-up of
        // planes cannot go unnoticed.
        for (int i = 0; i < 80; ++i)
            t.machine.planar_memory().plane(p)[AT + i] = static_cast<uint8_t>(i * 7 + p * 51);
    }
    // Block copies need memory from dos_alloc_far; a debug build stops on a stack buffer or a
    // vector.
    uint8_t* saved = pc::dos_alloc_far(4 * 80);
    for (uint8_t p = 0; p < 4; ++p) {
        gc(4, p);
        pc::vram_read_block(pc::EGA_SEGMENT, AT, saved + p * 80, 80);
    }
    const std::vector<uint8_t> before(saved, saved + 4 * 80);
    // Overwrites the area, so the final comparison passes only if the restore really wrote all
    // four planes.
    for (int i = 0; i < 80; ++i)
        put_planes(t.machine, static_cast<uint16_t>(AT + i), {0x5A, 0xA5, 0xFF, 0x00});
    // Block writes pass through the same registers as single ones. Set/reset off, no rotation,
    // write mode 0 and a full bit mask let each saved byte arrive unchanged.
    gc(1, 0x00);
    gc(3, 0x00);
    gc(5, 0x00);
    gc(8, 0xFF);
    for (uint8_t p = 0; p < 4; ++p) {
        // Opens one plane at a time. With all of them open, each copy would go to four planes and
        // the last one would overwrite the rest.
        map_mask(static_cast<uint8_t>(1 << p));
        pc::vram_write_block(pc::EGA_SEGMENT, AT, saved + p * 80, 80);
    }
    map_mask(0x0F);
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 80; ++i) {
            ASSERT_EQ(t.machine.planar_memory().plane(p)[AT + i], before[p * 80 + i])
                << "plane " << p << " byte " << i;
        }
    }
}

TEST(GraphicsController, RegistersReadBackOnlyOnTheVga) {
    struct Case {
        pc::Adapter adapter;
        uint8_t bit_mask, rotate, mode;
    };
    const Case cases[] = {
        {pc::Adapter::Vga, 0x5A, 0x1F, 0x7B},  // unimplemented bits read as 0
        {pc::Adapter::Ega, 0xFF, 0xFF, 0xFF},  // write-only: the bus floats
        {pc::Adapter::Cga, 0xFF, 0xFF, 0xFF},  // no such chip
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        gc(8, 0x5A);
        gc(3, 0xFF);
        gc(5, 0xFF);
        // The index must be chosen again before each read, because the writes above left it at 5.
        pc::port_out(pc::GC_INDEX, 8);
        EXPECT_EQ(pc::port_in(pc::GC_DATA), c.bit_mask);
        pc::port_out(pc::GC_INDEX, 3);
        EXPECT_EQ(pc::port_in(pc::GC_DATA), c.rotate);
        pc::port_out(pc::GC_INDEX, 5);
        EXPECT_EQ(pc::port_in(pc::GC_DATA), c.mode);
    }
}

// OUT DX, AX: the index register takes the low byte, the data register after it the high byte.
TEST(GraphicsController, AWordWriteSetsTheIndexThenItsRegister) {
    test::TestMachine t;
    // 5A08h selects register 8 and gives it 5Ah; 0302h in the next line selects register 2 and
    // gives it 3.
    pc::port_out_word(pc::GC_INDEX, 0x5A08);
    pc::port_out_word(pc::SEQ_INDEX, 0x0302);
    EXPECT_EQ(t.machine.graphics_controller().bit_mask(), 0x5A);
    EXPECT_EQ(t.machine.sequencer().map_mask(), 0x03);
    EXPECT_EQ(pc::port_in(pc::GC_INDEX), 0x08);
    // A card without a word path of its own takes the two bytes one after the other: the
    // interrupt controller's OCW3, then its mask register.
    pc::port_out_word(0x20, 0x5A0A);
    EXPECT_EQ(pc::port_in(0x21), 0x5A);
}

TEST(VideoMemory, SegmentsReachTheMemoryTheAdapterHas) {
    struct Case {
        pc::Adapter adapter;
        uint16_t segment, offset;
        int planar_at, text_at;  // where the byte lands, or -1
    };
    // Smaller memories repeat within the segment: 4100h modulo 4000h is 0100h, and on the MDA
    // 1010h modulo 1000h is 0010h.
    const Case cases[] = {
        {pc::Adapter::Vga, 0xA000, 0x0100, 0x0100, -1},
        {pc::Adapter::Vga, 0xA010, 0x0000, 0x0100, -1},  // the same byte by another segment
        {pc::Adapter::Vga, 0xB800, 0x7FFF, -1, 0x7FFF},
        {pc::Adapter::Ega64, 0xA000, 0x4100, 0x0100, -1},  // 16 KiB a plane, seen four times
        {pc::Adapter::Cga, 0xB800, 0x4005, -1, 0x0005},    // 16 KiB, seen twice
        {pc::Adapter::Cga, 0xA000, 0x0100, -1, -1},
        {pc::Adapter::Mda, 0xB000, 0x1010, -1, 0x0010},  // 4 KiB, seen again and again
        {pc::Adapter::Mda, 0xB800, 0x0010, -1, -1},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        // The scan below expects 0 everywhere except at the written byte, so whatever the start of
        // the machine left in memory has to go first.
        t.machine.planar_memory().clear();
        t.machine.cga_memory().clear();
        pc::vram_write(c.segment, c.offset, 0x5C);
        const uint8_t* plane = t.machine.planar_memory().plane(0);
        const uint8_t* text = t.machine.cga_memory().data();
        // Looks through 32 KiB of both memories, so a byte that lands in a second place or in the
        // wrong memory is caught as well.
        for (int i = 0; i < 0x8000; ++i) {
            ASSERT_EQ(plane[i], i == c.planar_at ? 0x5C : 0)
                << c.segment << ":" << c.offset << " plane at " << i;
            ASSERT_EQ(text[i], i == c.text_at ? 0x5C : 0) << c.segment << ":" << c.offset << " text at " << i;
        }
        // Where no memory answers, the read returns FFh; otherwise it finds the byte through the
        // same mapping as the write.
        EXPECT_EQ(pc::vram_read(c.segment, c.offset), c.planar_at < 0 && c.text_at < 0 ? 0xFF : 0x5C);
    }
}

// A block copy stops a debug build, with a word on what it was, when its bytes are no live far
// block: past a block's end, a block given back, the stack.
TEST(VideoBlocks, ACopyOutsideALiveFarBlockStopsADebugBuild) {
#ifdef NDEBUG
    // GTEST_SKIP returns from the test, so none of the death checks run when NDEBUG is defined.
    GTEST_SKIP() << "checked in debug builds only";
#endif
    // In this style each death test starts the test program anew for its child process, which runs
    // this test from the top up to the statement that should die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TestMachine t;
    pc::bios_set_video_mode(0x10);
    uint8_t* block = pc::dos_alloc_far(80);
    pc::vram_read_block(pc::EGA_SEGMENT, AT, block, 80);
    // One byte at offset 79 is the last that fits and must pass. The next copy starts at 1 and
    // runs for 80 bytes, so it ends one byte past the block.
    pc::vram_write_block(pc::EGA_SEGMENT, AT, block + 79, 1);
    EXPECT_DEATH(pc::vram_write_block(pc::EGA_SEGMENT, AT, block + 1, 80),
                 "vram_write_block: 80 bytes at .* lie in no live block of DOS memory");
    uint8_t stack[8];
    EXPECT_DEATH(pc::vram_read_block(pc::EGA_SEGMENT, AT, stack, 8), "vram_read_block: 8 bytes");
    pc::dos_free_far(block);
    // The same pointer was accepted above; after dos_free_far even a single byte must be refused.
    EXPECT_DEATH(pc::vram_read_block(pc::EGA_SEGMENT, AT, block, 1), "vram_read_block: 1 bytes");
}

}  // namespace
