// The register file an interrupt handler sees. Handlers are native functions; the registers carry
// their arguments and answers as the real services pass them.
#pragma once

#include <cstdint>

namespace pc {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;

    uint8_t al() const { return ax & 0xFF; }
    uint8_t ah() const { return ax >> 8; }
    void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
    void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
};

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;

using InterruptHandler = void (*)(Registers&);

}  // namespace pc
