// EGA/VGA display memory at segment A000h: four 64 KiB bit planes. A processor access goes through
// the Graphics Controller (read mode, read map select, latches, write modes, function, bit mask,
// set/reset) and the Sequencer's map mask, exactly as the hardware applies them.
#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "pc/zeroed_memory.h"

namespace pc {

constexpr uint32_t PLANE_BYTES = 0x10000;
constexpr int PLANE_COUNT = 4;

// The four planes side by side, plane p in bits 8p to 8p + 7: the adapter acts on all four at once.
using PlaneWord = uint32_t;

constexpr uint8_t plane_byte(PlaneWord w, int p) {
    return static_cast<uint8_t>(w >> (8 * p));
}

class PlanarMemory {
  public:
    explicit PlanarMemory(Machine& machine);

    // A processor read at A000:offset: loads all four latches, answers per the read mode.
    uint8_t read(uint16_t offset);
    // A processor write at A000:offset, through the write mode and the map mask.
    void write(uint16_t offset, uint8_t value);
    void clear();

    // Raw plane access for the renderer, the graphics library and the screen reader; it bypasses
    // the registers and leaves the latches alone.
    const uint8_t* plane(int p) const { return planes_.get() + p * PLANE_BYTES; }
    uint8_t* plane(int p) {
        written_ = true;
        return planes_.get() + p * PLANE_BYTES;
    }
    uint8_t latch(int p) const { return plane_byte(latches_, p); }
    // The colour 0-15 of pixel (x, y) of a mode with `bytes_per_row` bytes a pixel row.
    uint8_t pixel(int x, int y, int bytes_per_row = 80) const;

  private:
    Machine& machine_;
    uint32_t address_mask_;  // a 64 KiB card has 16 KiB a plane, seen again and again
    ZeroedArray<uint8_t> planes_ = zeroed_array<uint8_t>(PLANE_COUNT * PLANE_BYTES);
    bool written_ = false;  // since the last clear: a mode set on clean planes touches none
    PlaneWord latches_ = 0;
};

}  // namespace pc
