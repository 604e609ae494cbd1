// The EGA/VGA Graphics Controller: an index register on 3CEh selects one of nine registers, whose
// value goes through 3CFh. The planar memory asks it how to combine every processor access.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint16_t GC_INDEX = 0x3CE;
constexpr uint16_t GC_DATA = 0x3CF;

enum class GcRegister : uint8_t {
    SetReset = 0,
    EnableSetReset = 1,
    ColorCompare = 2,
    DataRotate = 3,
    ReadMapSelect = 4,
    Mode = 5,
    Miscellaneous = 6,
    ColorDontCare = 7,
    BitMask = 8,
};
constexpr int GC_REGISTER_COUNT = 9;

// The logical operation of the data rotate register (bits 3-4).
enum class GcFunction : uint8_t { Replace = 0, And = 1, Or = 2, Xor = 3 };

class EgaGraphicsController {
  public:
    explicit EgaGraphicsController(Machine& machine);
    ~EgaGraphicsController();
    EgaGraphicsController(const EgaGraphicsController&) = delete;
    EgaGraphicsController& operator=(const EgaGraphicsController&) = delete;

    void select(uint8_t index) { index_ = index; }
    void write(uint8_t value);
    uint8_t read() const;
    void set(GcRegister r, uint8_t value);
    uint8_t get(GcRegister r) const { return regs_[static_cast<int>(r)]; }
    // What the BIOS leaves after a mode set: write mode 0, replace, all bits open.
    void reset();

    uint8_t set_reset() const { return get(GcRegister::SetReset); }
    uint8_t enable_set_reset() const { return get(GcRegister::EnableSetReset); }
    uint8_t color_compare() const { return get(GcRegister::ColorCompare); }
    uint8_t rotate_count() const { return get(GcRegister::DataRotate) & 0x07; }
    GcFunction function() const { return static_cast<GcFunction>(get(GcRegister::DataRotate) >> 3 & 0x03); }
    uint8_t read_map() const { return get(GcRegister::ReadMapSelect) & 0x03; }
    uint8_t write_mode() const { return get(GcRegister::Mode) & 0x03; }
    uint8_t read_mode() const { return get(GcRegister::Mode) >> 3 & 0x01; }
    uint8_t color_dont_care() const { return get(GcRegister::ColorDontCare); }
    uint8_t bit_mask() const { return get(GcRegister::BitMask); }

  private:
    Machine& machine_;
    bool ports_;
    uint8_t index_ = 0;
    std::array<uint8_t, GC_REGISTER_COUNT> regs_{};
};

}  // namespace pc
