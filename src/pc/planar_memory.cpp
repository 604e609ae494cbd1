#include "pc/planar_memory.h"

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

}  // namespace

PlanarMemory::PlanarMemory(Machine& machine)
    : machine_(machine),
      address_mask_((machine.config().adapter == Adapter::Ega64 ? EGA64_PLANE_BYTES : PLANE_BYTES) - 1) {}

uint8_t PlanarMemory::read(uint16_t offset) {
    const uint32_t at = offset & address_mask_;
    for (int p = 0; p < PLANE_COUNT; ++p) latches_[p] = planes_[p][at];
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

// The byte plane p gets from a processor write of `value`, before the map mask decides whether
// the plane takes it.
uint8_t PlanarMemory::processor_data(int p, uint8_t value) const {
    const EgaGraphicsController& gc = machine_.graphics_controller();
    uint8_t data = 0;
    uint8_t mask = gc.bit_mask();
    switch (gc.write_mode()) {
        case 1:
            // The latches as they are: bit mask and function do not act.
            return latches_[p];
        case 2:
            // Bit p of the processor byte fills plane p.
            data = spread(value, p);
            break;
        case 3:
            // The VGA's: set/reset is the colour, the rotated processor byte narrows the bit mask.
            data = spread(gc.set_reset(), p);
            mask &= std::rotr(value, gc.rotate_count());
            break;
        default:
            // Write mode 0: the rotated processor byte, or set/reset where enable set/reset says.
            data = (gc.enable_set_reset() >> p & 1) ? spread(gc.set_reset(), p)
                                                    : std::rotr(value, gc.rotate_count());
            break;
    }
    data = combine(gc.function(), data, latches_[p]);
    return static_cast<uint8_t>((data & mask) | (latches_[p] & ~mask));
}

void PlanarMemory::write(uint16_t offset, uint8_t value) {
    const uint32_t at = offset & address_mask_;
    const uint8_t map_mask = machine_.sequencer().map_mask();
    for (int p = 0; p < PLANE_COUNT; ++p) {
        if (map_mask >> p & 1) planes_[p][at] = processor_data(p, value);
    }
    machine_.mark_dirty();
}

void PlanarMemory::clear() {
    for (auto& plane : planes_) plane.fill(0);
    latches_.fill(0);
    machine_.mark_dirty();
}

uint8_t PlanarMemory::pixel(int x, int y, int bytes_per_row) const {
    const uint32_t at = (static_cast<uint32_t>(y * bytes_per_row + x / 8)) & address_mask_;
    const int shift = 7 - x % 8;
    uint8_t colour = 0;
    for (int p = 0; p < PLANE_COUNT; ++p) colour |= ((planes_[p][at] >> shift) & 1) << p;
    return colour;
}

}  // namespace pc
