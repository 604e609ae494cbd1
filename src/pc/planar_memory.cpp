#include "pc/planar_memory.h"

#include <algorithm>
#include <array>
#include <bit>

#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"

namespace pc {

namespace {

constexpr uint32_t EGA64_PLANE_BYTES = 0x4000;

// For each colour 0-15, each plane's byte all ones where the colour has that plane's bit.
constexpr std::array<PlaneWord, 16> SPREAD = [] {
    std::array<PlaneWord, 16> words{};
    for (uint32_t c = 0; c < words.size(); ++c)
        for (int p = 0; p < PLANE_COUNT; ++p)
            if (c >> p & 1) words[c] |= PlaneWord{0xFF} << (8 * p);
    return words;
}();

constexpr PlaneWord every_plane(uint8_t byte) {
    return byte * PlaneWord{0x01010101};
}

PlaneWord combine(GcFunction f, PlaneWord data, PlaneWord latch) {
    switch (f) {
        case GcFunction::Replace:
            return data;
        case GcFunction::And:
            return data & latch;
        case GcFunction::Or:
            return data | latch;
        case GcFunction::Xor:
            return data ^ latch;
    }
    return data;
}

// What each plane gets from the processor in write modes 0, 2 and 3, before the function, the bit
// mask and the map mask act.
PlaneWord processor_data(const EgaGraphicsController& gc, uint8_t mode, uint8_t value, uint8_t rotated) {
    switch (mode) {
        case 2:
            // Bit p of the processor byte fills plane p.
            return SPREAD[value & 0x0F];
        case 3:
            // The VGA's: set/reset is the colour (the rotated processor byte narrows the bit mask).
            return SPREAD[gc.set_reset()];
        default: {
            // Write mode 0: the rotated processor byte, or set/reset where enable set/reset says.
            const PlaneWord from_set_reset = SPREAD[gc.enable_set_reset()];
            return (SPREAD[gc.set_reset()] & from_set_reset) | (every_plane(rotated) & ~from_set_reset);
        }
    }
}

}  // namespace

PlanarMemory::PlanarMemory(Machine& machine)
    : machine_(machine),
      address_mask_((machine.config().adapter == Adapter::Ega64 ? EGA64_PLANE_BYTES : PLANE_BYTES) - 1) {}

uint8_t PlanarMemory::read(uint16_t offset) {
    const uint32_t at = offset & address_mask_;
    latches_ = 0;
    for (int p = 0; p < PLANE_COUNT; ++p) latches_ |= PlaneWord{planes_[p * PLANE_BYTES + at]} << (8 * p);
    const EgaGraphicsController& gc = machine_.graphics_controller();
    if (gc.read_mode() == 0) return plane_byte(latches_, gc.read_map());
    // Read mode 1: a bit is 1 where the pixel matches the color compare register in every plane
    // that color don't care keeps.
    const PlaneWord differs = (latches_ ^ SPREAD[gc.color_compare()]) & SPREAD[gc.color_dont_care()];
    return static_cast<uint8_t>(~(differs | differs >> 8 | differs >> 16 | differs >> 24));
}

// Each plane the map mask opens takes (combine(function, data, latch) & mask) | (latch & ~mask);
// write mode 1 passes the latches as they are (mask 0: the bit mask and function do not act).
void PlanarMemory::write(uint16_t offset, uint8_t value) {
    const uint32_t at = offset & address_mask_;
    const EgaGraphicsController& gc = machine_.graphics_controller();
    const uint8_t map_mask = machine_.sequencer().map_mask(), mode = gc.write_mode();
    const uint8_t rotated = std::rotr(value, gc.rotate_count());
    const PlaneWord mask = every_plane(mode == 1 ? 0 : mode == 3 ? gc.bit_mask() & rotated : gc.bit_mask());
    const PlaneWord data = combine(gc.function(), processor_data(gc, mode, value, rotated), latches_);
    const PlaneWord planes = (data & mask) | (latches_ & ~mask);
    written_ = true;
    for (int p = 0; p < PLANE_COUNT; ++p)
        if (map_mask >> p & 1) planes_[p * PLANE_BYTES + at] = plane_byte(planes, p);
    machine_.mark_dirty();
}

void PlanarMemory::clear() {
    if (written_) std::fill_n(planes_.get(), PLANE_COUNT * PLANE_BYTES, 0);
    written_ = false;
    latches_ = 0;
    machine_.mark_dirty();
}

uint8_t PlanarMemory::pixel(int x, int y, int bytes_per_row) const {
    const uint32_t at = (static_cast<uint32_t>(y * bytes_per_row + x / 8)) & address_mask_;
    const int shift = 7 - x % 8;
    uint8_t colour = 0;
    for (int p = 0; p < PLANE_COUNT; ++p) colour |= ((plane(p)[at] >> shift) & 1) << p;
    return colour;
}

}  // namespace pc
