// The EGA/VGA Sequencer: an index register on 3C4h selects one of five registers, whose value goes
// through 3C5h. Only the map mask acts here: it picks the planes a processor write reaches.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint16_t SEQ_INDEX = 0x3C4;
constexpr uint16_t SEQ_DATA = 0x3C5;

enum class SeqRegister : uint8_t {
    Reset = 0,
    ClockingMode = 1,
    MapMask = 2,
    CharacterMap = 3,
    MemoryMode = 4
};
constexpr int SEQ_REGISTER_COUNT = 5;

class EgaSequencer {
  public:
    explicit EgaSequencer(Machine& machine);
    ~EgaSequencer();
    EgaSequencer(const EgaSequencer&) = delete;
    EgaSequencer& operator=(const EgaSequencer&) = delete;

    void select(uint8_t index) { index_ = index; }
    void write(uint8_t value);
    uint8_t read() const;
    void set(SeqRegister r, uint8_t value) { regs_[static_cast<int>(r)] = value; }
    uint8_t get(SeqRegister r) const { return regs_[static_cast<int>(r)]; }
    // What the BIOS leaves after a mode set in the planar modes: all four planes written.
    void reset();

    uint8_t map_mask() const { return get(SeqRegister::MapMask) & 0x0F; }

  private:
    Machine& machine_;
    bool ports_;
    uint8_t index_ = 0;
    std::array<uint8_t, SEQ_REGISTER_COUNT> regs_{};
};

}  // namespace pc
