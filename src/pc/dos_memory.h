// Far memory as DOS hands it out (functions 48h and 49h): blocks of whole 16-byte paragraphs from a
// budget the machine is configured with, so that running out can be tested.
#pragma once

#include <cstdint>
#include <map>

#include "pc/zeroed_memory.h"

namespace pc {

class DosMemory {
  public:
    static constexpr uint32_t PARAGRAPH = 16;
    static constexpr uint32_t MAX_BLOCK = 65536;

    explicit DosMemory(uint32_t budget_bytes) : free_paragraphs_(budget_bytes / PARAGRAPH) {}

    // Zero-filled; null when `bytes` is 0, above 64 KiB, or more than the budget has left.
    [[nodiscard]] uint8_t* allocate(uint32_t bytes);
    // A block this memory did not hand out is left alone.
    void release(uint8_t* block);
    uint32_t free_paragraphs() const { return free_paragraphs_; }
    // True when the `count` bytes from `start` all lie inside one block handed out and not released.
    [[nodiscard]] bool holds(const uint8_t* start, uint32_t count) const;

  private:
    struct Block {
        ZeroedArray<uint8_t> bytes;
        uint32_t paragraphs;
    };
    uint32_t free_paragraphs_;
    std::map<const uint8_t*, Block> blocks_;  // by start, so an address finds its block
};

}  // namespace pc
