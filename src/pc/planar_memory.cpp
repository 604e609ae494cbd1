#include "pc/planar_memory.h"

#include <algorithm>
#include <bit>

#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"

namespace pc {

namespace {

constexpr uint32_t EGA64_PLANE_BYTES = 0x4000;

uint8_t spread(uint8_t colour, int p) {
    return (colour >> p & 1) ? 0xFF : 0x00;
}

uint8_t combine(GcFunction f, uint8_t data, uint8_t latch) {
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

// The byte plane p gets from the processor in write modes 0, 2 and 3, before the function, the
// bit mask and the map mask act.
uint8_t plane_data(const EgaGraphicsController& gc, uint8_t mode, uint8_t value, uint8_t rotated, int p) {
    switch (mode) {
        case 2:
            // Bit p of the processor byte fills plane p.
            return spread(value, p);
        case 3:
            // The VGA's: set/reset is the colour (the rotated processor byte narrows the bit mask).
            return spread(gc.set_reset(), p);
        default:
            // Write mode 0: the rotated processor byte, or set/reset where enable set/reset says.
            return (gc.enable_set_reset() >> p & 1) ? spread(gc.set_reset(), p) : rotated;
    }
}

}  // namespace

PlanarMemory::PlanarMemory(Machine& machine)
    : machine_(machine),
      address_mask_((machine.config().adapter == Adapter::Ega64 ? EGA64_PLANE_BYTES : PLANE_BYTES) - 1) {}

uint8_t PlanarMemory::read(uint16_t offset) {
    const uint32_t at = offset & address_mask_;
    for (int p = 0; p < PLANE_COUNT; ++p) latches_[p] = planes_[p * PLANE_BYTES + at];
    const EgaGraphicsController& gc = machine_.graphics_controller();
    if (gc.read_mode() == 0) return latches_[gc.read_map()];
    // Read mode 1: a bit is 1 where the pixel matches the color compare register in every plane
    // that color don't care keeps.
    uint8_t differs = 0;
    for (int p = 0; p < PLANE_COUNT; ++p) {
        if (gc.color_dont_care() >> p & 1) differs |= latches_[p] ^ spread(gc.color_compare(), p);
    }
    return static_cast<uint8_t>(~differs);
}

// Each plane the map mask opens takes (combine(function, data, latch) & mask) | (latch & ~mask);
// write mode 1 passes the latches as they are (mask 0: the bit mask and function do not act).
void PlanarMemory::write(uint16_t offset, uint8_t value) {
    const uint32_t at = offset & address_mask_;
    const EgaGraphicsController& gc = machine_.graphics_controller();
    const uint8_t map_mask = machine_.sequencer().map_mask(), mode = gc.write_mode();
    const uint8_t rotated = std::rotr(value, gc.rotate_count());
    const uint8_t mask = mode == 1 ? 0 : mode == 3 ? gc.bit_mask() & rotated : gc.bit_mask();
    const GcFunction function = gc.function();
    written_ = true;
    for (int p = 0; p < PLANE_COUNT; ++p) {
        if (!(map_mask >> p & 1)) continue;
        const uint8_t data = combine(function, plane_data(gc, mode, value, rotated, p), latches_[p]);
        planes_[p * PLANE_BYTES + at] = static_cast<uint8_t>((data & mask) | (latches_[p] & ~mask));
    }
    machine_.mark_dirty();
}

void PlanarMemory::clear() {
    if (written_) std::fill_n(planes_.get(), PLANE_COUNT * PLANE_BYTES, 0);
    written_ = false;
    latches_.fill(0);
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
