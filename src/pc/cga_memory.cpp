/*
 * Stores or clears display bytes, wrapping offsets at 32 KiB, and marks the machine dirty each
 * time.
 */
#include "pc/cga_memory.h"

namespace pc {

void CgaMemory::write(uint16_t offset, uint8_t value) {
    bytes_[offset % CGA_MEMORY_BYTES] = value;
    machine_.mark_dirty();
}

void CgaMemory::clear() {
    bytes_.fill(0);
    machine_.mark_dirty();
}

}  // namespace pc
