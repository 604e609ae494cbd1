// The video services of the BIOS (INT 10h) and the video memory segments as the program reaches
// them. A000h is the EGA/VGA planar memory behind its registers; B800h the colour card's memory;
// B000h the monochrome card's. Memory that the adapter does not have floats.
#include <cstdio>
#include <cstdlib>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/dos.h"
#include "pc/lib/bios.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "pc/video_adapter.h"

namespace pc {

namespace {

constexpr uint32_t PLANAR_START = 0xA0000;
constexpr uint32_t MONO_START = 0xB0000;
constexpr uint32_t COLOUR_START = 0xB8000;
constexpr uint32_t WINDOWS_END = 0xC0000;
constexpr uint32_t MONO_BYTES = 0x1000;  // seen again and again up to B800h
constexpr uint32_t CGA_BYTES = 0x4000;   // the colour card's 16 KiB, seen twice

enum class Window : uint8_t { None, Planar, Text };

struct Address {
    Window window = Window::None;
    uint16_t offset = 0;
};

Address decode(const Machine& m, uint16_t segment, uint16_t offset) {
    const uint32_t linear = segment * 16u + offset;
    const Adapter adapter = m.config().adapter;
    if (linear >= PLANAR_START && linear < MONO_START) {
        if (has_ega(adapter)) return {Window::Planar, static_cast<uint16_t>(linear - PLANAR_START)};
    } else if (linear >= MONO_START && linear < COLOUR_START) {
        if (adapter == Adapter::Mda)
            return {Window::Text, static_cast<uint16_t>((linear - MONO_START) % MONO_BYTES)};
    } else if (linear >= COLOUR_START && linear < WINDOWS_END && adapter != Adapter::Mda) {
        const uint32_t size = adapter == Adapter::Cga ? CGA_BYTES : CGA_MEMORY_BYTES;
        return {Window::Text, static_cast<uint16_t>((linear - COLOUR_START) % size)};
    }
    return {};
}

uint8_t read_byte(Machine& m, uint16_t segment, uint16_t offset) {
    const Address a = decode(m, segment, offset);
    switch (a.window) {
        case Window::Planar:
            return m.planar_memory().read(a.offset);
        case Window::Text:
            return m.cga_memory().read(a.offset);
        case Window::None:
            break;
    }
    return FLOATING_BUS;
}

void write_byte(Machine& m, uint16_t segment, uint16_t offset, uint8_t value) {
    const Address a = decode(m, segment, offset);
    switch (a.window) {
        case Window::Planar:
            m.planar_memory().write(a.offset, value);
            break;
        case Window::Text:
            m.cga_memory().write(a.offset, value);
            break;
        case Window::None:
            break;
    }
}

#ifdef NDEBUG
constexpr bool CHECK_FAR_BLOCKS = false;
#else
constexpr bool CHECK_FAR_BLOCKS = true;
#endif

// A debug build stops at a block copy from or to memory that is no live far block, such as one
// the program kept from an earlier machine: a clear word instead of a stray write.
void check_far_block(Machine& m, const char* service, const uint8_t* block, uint16_t count) {
    if (!CHECK_FAR_BLOCKS || count == 0 || m.dos().memory().holds(block, count)) return;
    std::fprintf(stderr, "%s: %u bytes at %p lie in no live block of DOS memory\n", service, count,
                 static_cast<const void*>(block));
    std::abort();
}

BiosVideo& video() {
    return platform_call().bios_video();
}

}  // namespace

void bios_set_video_mode(uint8_t mode) {
    video().set_mode(mode);
}
VideoModeInfo bios_get_video_mode() {
    return video().mode_info();
}
void bios_set_cursor_shape(uint16_t shape) {
    video().set_cursor_shape(shape);
}
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t col) {
    video().set_cursor_position(page, row, col);
}
CursorInfo bios_get_cursor(uint8_t page) {
    return video().cursor(page);
}
void bios_teletype(uint8_t ch, uint8_t page, uint8_t colour) {
    video().teletype(ch, page, colour);
}
EgaInfo bios_ega_info(uint8_t bh_preset) {
    return video().ega_info(bh_preset);
}

// Reading the data area (the tick word, the cursor bytes) only looks.
uint8_t* bios_data() {
    return platform_poll().bios_data().data();
}

uint8_t vram_read(uint16_t segment, uint16_t offset) {
    return read_byte(platform_call(), segment, offset);
}

void vram_write(uint16_t segment, uint16_t offset, uint8_t value) {
    write_byte(platform_call(), segment, offset, value);
}

void vram_read_block(uint16_t segment, uint16_t offset, uint8_t* dst, uint16_t count) {
    Machine& m = platform_call();
    check_far_block(m, "vram_read_block", dst, count);
    for (uint16_t i = 0; i < count; ++i) dst[i] = read_byte(m, segment, static_cast<uint16_t>(offset + i));
}

void vram_write_block(uint16_t segment, uint16_t offset, const uint8_t* src, uint16_t count) {
    Machine& m = platform_call();
    check_far_block(m, "vram_write_block", src, count);
    for (uint16_t i = 0; i < count; ++i) write_byte(m, segment, static_cast<uint16_t>(offset + i), src[i]);
}

}  // namespace pc
