#include "pc/graphics.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "pc/bios_video.h"
#include "pc/graphics_surface.h"

namespace pc {

namespace {

constexpr int MAX_PAGES = 8;
constexpr int TEXT_PAGE_KIB = 4;

// The part of a rectangle (corners in any order) that lies on the screen.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;  // columns and rows of the rectangle cut off at the left and top
    bool empty() const { return width <= 0 || height <= 0; }
};

// Columns -3 to 4 give x 0, width 5 and left 3. A rectangle wholly off the screen gives an Area of
// zeros, its cut-off counts included.
Area clip(const Surface& s, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int cx1 = std::max(x1, 0), cy1 = std::max(y1, 0);
    const int cx2 = std::min(x2, s.width - 1), cy2 = std::min(y2, s.height - 1);
    if (cx1 > cx2 || cy1 > cy2) return {};
    return {cx1, cy1, cx2 - cx1 + 1, cy2 - cy1 + 1, cx1 - x1, cy1 - y1};
}

// Rows are padded to whole bytes: 9 pixels take 2.
int image_row_bytes(int width) {
    return (width + 7) / 8;
}

// Eight bits of a packed row of `bytes` bytes from bit `first` on (bit 0 is the first byte's bit 7),
// those outside the row read as 0: images are copied a byte at a time, not a pixel.
uint8_t eight_bits(const uint8_t* row, int bytes, int first) {
    const int k = first >> 3, shift = first & 7;
    const unsigned high = k >= 0 && k < bytes ? row[k] : 0;
    const unsigned low = shift && k + 1 >= 0 && k + 1 < bytes ? row[k + 1] : 0;
    return static_cast<uint8_t>(high << shift | low >> (8 - shift));
}

// `count` bytes of a screen row from bit `first` on, the last one's bits past the area cleared. An
// area that starts on a byte's edge is a copy.
void take_bits(uint8_t* out, const uint8_t* row, int bytes_per_row, int first, int count, uint8_t last_mask) {
    if ((first & 7) == 0) {
        std::memcpy(out, row + (first >> 3), static_cast<size_t>(count));
    } else {
        for (int i = 0; i < count; ++i) out[i] = eight_bits(row, bytes_per_row, first + i * 8);
    }
    out[count - 1] &= last_mask;
}

// The screen's columns [from, to) of a row take the image row `bits` (null: a plane the image
// lacks, read as 0) placed at column x0, each XORed with `flip`.
void put_bits(uint8_t* row, const uint8_t* bits, int row_bytes, int x0, int from, int to, uint8_t flip) {
    for (int column = from & ~7; column < to; column += 8) {
        const int start = std::max(column, from) - column, end = std::min(column + 8, to) - column;
        const uint8_t mask = static_cast<uint8_t>((0xFF >> start) & (0xFF00 >> end));
        // An image placed on a byte's edge gives whole bytes.
        const uint8_t b = !bits           ? 0
                          : (x0 & 7) == 0 ? bits[(column - x0) >> 3]
                                          : eight_bits(bits, row_bytes, column - x0);
        uint8_t& screen = row[column >> 3];
        screen = static_cast<uint8_t>((screen & ~mask) | ((b ^ flip) & mask));
    }
}

void put_word(uint8_t*& out, int value) {
    *out++ = static_cast<uint8_t>(value);
    *out++ = static_cast<uint8_t>(value >> 8);
}

// The result is 0 to 65535, so a negative number written as a word does not come back negative.
int get_word(const uint8_t*& in) {
    const int value = in[0] | in[1] << 8;
    in += 2;
    return value;
}

struct AdapterFacts {
    Adapter adapter;
    int16_t code;
    int16_t monitor;
    int16_t memory_kib;
};

constexpr AdapterFacts ADAPTERS[] = {
    {Adapter::Vga, GRAPH_ADAPTER_VGA, GRAPH_MONITOR_ANALOG, 256},
    {Adapter::Ega, GRAPH_ADAPTER_EGA, GRAPH_MONITOR_ENHANCED, 256},
    {Adapter::Ega64, GRAPH_ADAPTER_EGA, GRAPH_MONITOR_ENHANCED, 64},
    {Adapter::Cga, GRAPH_ADAPTER_CGA, GRAPH_MONITOR_COLOUR, 16},
    {Adapter::Mda, GRAPH_ADAPTER_MDA, GRAPH_MONITOR_MONO, 4},
};

// An adapter without a row of its own gets the facts of the first row, the VGA.
const AdapterFacts& facts_of(Adapter adapter) {
    for (const AdapterFacts& f : ADAPTERS) {
        if (f.adapter == adapter) return f;
    }
    return ADAPTERS[0];
}

// Text pages are 4 KiB; a planar page takes a power of two of each plane's memory.
int video_pages(const Surface& s, bool graphics, int memory_kib) {
    if (!graphics) return std::min(MAX_PAGES, memory_kib / TEXT_PAGE_KIB);
    if (s.plane_count != PLANE_COUNT) return 1;
    const uint32_t plane_bytes = memory_kib * 1024u / PLANE_COUNT;
    // 80 bytes by 350 rows make 28000, rounded up to 32768. With 256 KiB a plane has 65536 bytes,
    // hence 2 pages; with 64 KiB the division gives 0 and the clamp makes it 1.
    const uint32_t page_bytes = std::bit_ceil(static_cast<uint32_t>(s.bytes_per_row * s.height));
    return std::clamp(static_cast<int>(plane_bytes / page_bytes), 1, MAX_PAGES);
}

}  // namespace

// The cache is keyed by the BIOS mode number, so a mode set made elsewhere is noticed at the next
// call here.
const Surface& Graphics::surface() const {
    const int mode = machine_.bios_video().mode();
    if (mode != surface_mode_) {
        surface_ = surface_of(machine_);
        surface_mode_ = mode;
    }
    return surface_;
}

int16_t Graphics::set_mode(int16_t mode) {
    BiosVideo& video = machine_.bios_video();
    // Remembered once, before the first switch made here, so that the default leads back to the
    // mode found at the start.
    if (!default_mode_) default_mode_ = video.mode();
    // Resolved ahead of the range test, which would otherwise judge the marker as if it were a
    // mode number.
    if (mode == GRAPH_DEFAULT_MODE) mode = *default_mode_;
    if (mode < 0 || mode > 0xFF) return 0;
    video.set_mode(static_cast<uint8_t>(mode));
    // The mode is read back to see whether it took effect; if not, colour, fill mask and pen stay
    // as they were.
    if (video.mode() != mode) return 0;
    // Needs the new mode in force: config() refreshes the surface and counts its colours, so 16
    // colours give a current colour of 15.
    colour_ = static_cast<int16_t>(config().num_colors - 1);
    fill_mask_ = SOLID_FILL;
    pen_x_ = pen_y_ = 0;
    machine_.mark_dirty();
    return mode;
}

VideoConfig Graphics::config() const {
    const BiosVideo& video = machine_.bios_video();
    const Surface& s = surface();
    const AdapterFacts& facts = facts_of(machine_.config().adapter);
    const bool two_colours = s.plane_count == 1 || video.mode() == MODE_MONO_TEXT;
    VideoConfig c{};
    c.num_xpixels = static_cast<int16_t>(s.width);
    c.num_ypixels = static_cast<int16_t>(s.height);
    c.num_textcols = static_cast<int16_t>(video.width_px() / 8);
    c.num_textrows = TEXT_ROWS;
    c.num_colors = two_colours ? 2 : 16;
    c.bits_per_pixel = static_cast<int16_t>(s.plane_count);
    c.num_video_pages = static_cast<int16_t>(video_pages(s, video.is_graphics_mode(), facts.memory_kib));
    c.mode = video.mode();
    c.adapter = facts.code;
    c.monitor = facts.monitor;
    c.memory = facts.memory_kib;
    return c;
}

// The border goes out as four lines with the corners as given; the filled form is clipped first,
// and it alone uses the fill mask.
void Graphics::rectangle(Fill fill, int x1, int y1, int x2, int y2) {
    const Surface& s = surface();
    const uint8_t colour = colour_ & s.colour_mask();
    if (fill == Fill::Border) {
        draw_line(s, colour, x1, y1, x2, y1);
        draw_line(s, colour, x2, y1, x2, y2);
        draw_line(s, colour, x2, y2, x1, y2);
        draw_line(s, colour, x1, y2, x1, y1);
    } else {
        const Area a = clip(s, x1, y1, x2, y2);
        if (!a.empty()) fill_area(s, colour, a.x, a.y, a.x + a.width - 1, a.y + a.height - 1, fill_mask_);
    }
    machine_.mark_dirty();
}

void Graphics::move_to(int x, int y) {
    pen_x_ = x;
    pen_y_ = y;
}

// The pen ends on the point asked for even when that is off the screen, so a chain of lines keeps
// its true course.
void Graphics::line_to(int x, int y) {
    const Surface& s = surface();
    draw_line(s, colour_ & s.colour_mask(), pen_x_, pen_y_, x, y);
    move_to(x, y);
    machine_.mark_dirty();
}

void Graphics::set_pixel(int x, int y) {
    const Surface& s = surface();
    draw_pixel(s, colour_ & s.colour_mask(), x, y);
    machine_.mark_dirty();
}

// Clips and rounds exactly as get_image does, so a buffer of this size matches what it writes in
// the same mode. A visible part of 10 by 4 pixels in four planes adds 4 * 2 * 4 = 32 bytes to the
// header.
uint32_t Graphics::image_size(int x1, int y1, int x2, int y2) const {
    const Surface& s = surface();
    const Area a = clip(s, x1, y1, x2, y2);
    if (a.empty()) return IMAGE_HEADER_BYTES;
    return IMAGE_HEADER_BYTES + static_cast<uint32_t>(s.plane_count * image_row_bytes(a.width) * a.height);
}

void Graphics::get_image(int x1, int y1, int x2, int y2, uint8_t* image) const {
    const Surface& s = surface();
    const Area a = clip(s, x1, y1, x2, y2);
    uint8_t* out = image;
    for (const int word : {a.width, a.height, a.left, a.top, s.plane_count}) put_word(out, word);
    if (a.empty()) return;
    const int row_bytes = image_row_bytes(a.width);
    const uint8_t last_mask = static_cast<uint8_t>(0xFF00 >> ((a.width - 1) % 8 + 1));
    for (int y = a.y; y < a.y + a.height; ++y) {
        for (int p = 0; p < s.plane_count; ++p, out += row_bytes)
            take_bits(out, s.planes[p] + s.row_offset(y), s.bytes_per_row, a.x, row_bytes, last_mask);
    }
}

void Graphics::put_image(int x, int y, const uint8_t* image, PutAction action) {
    const Surface& s = surface();
    const uint8_t* in = image;
    const int width = get_word(in), height = get_word(in);
    const int left = get_word(in), top = get_word(in);
    const int planes = std::min(get_word(in), PLANE_COUNT);
    const int row_bytes = image_row_bytes(width);
    const bool inverse = action == PutAction::Inverse;
    const int x0 = x + left, y0 = y + top;
    // The columns of the image that land on the screen.
    const int first = std::max(0, -x0), last = std::min(width, s.width - x0);
    const uint8_t flip = inverse ? 0xFF : 0x00;
    const int from = x0 + first, to = x0 + last;  // the screen's columns [from, to)
    for (int r = 0; r < height && first < last; ++r, in += planes * row_bytes) {
        if (!s.contains(0, y0 + r)) continue;
        // A plane the image lacks reads as 0.
        for (int p = 0; p < s.plane_count; ++p)
            put_bits(s.planes[p] + s.row_offset(y0 + r), p < planes ? in + p * row_bytes : nullptr, row_bytes,
                     x0, from, to, flip);
    }
    machine_.mark_dirty();
}

}  // namespace pc
