/*
 * Hands out zeroed blocks against a paragraph budget and finds them again by start address.
 */
#include "pc/dos_memory.h"

namespace pc {

uint8_t* DosMemory::allocate(uint32_t bytes) {
    // 17 bytes take 2 paragraphs; a sum that wraps is refused by the MAX_BLOCK test.
    const uint32_t paragraphs = (bytes + PARAGRAPH - 1) / PARAGRAPH;
    if (bytes == 0 || bytes > MAX_BLOCK || paragraphs > free_paragraphs_) return nullptr;
    Block block{zeroed_array<uint8_t>(paragraphs * PARAGRAPH), paragraphs};
    // Read before the move empties `block`.
    uint8_t* start = block.bytes.get();
    blocks_.emplace(start, std::move(block));
    free_paragraphs_ -= paragraphs;
    return start;
}

void DosMemory::release(uint8_t* block) {
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    free_paragraphs_ += it->second.paragraphs;
    blocks_.erase(it);
}

bool DosMemory::holds(const uint8_t* start, uint32_t count) const {
    // Only the last block starting at or before `start` can hold it.
    auto it = blocks_.upper_bound(start);
    if (it == blocks_.begin()) return false;
    --it;
    const uint32_t size = it->second.paragraphs * PARAGRAPH;
    const uintptr_t from = reinterpret_cast<uintptr_t>(it->first), at = reinterpret_cast<uintptr_t>(start);
    // Subtracting cannot overflow: at offset 20 of 32 bytes, 12 fit, 13 do not.
    return at - from <= size && count <= size - (at - from);
}

}  // namespace pc
