// The BIOS keyboard buffer in the BIOS data area: sixteen words from 0040:001E, a head and a tail
// pointer at 001Ah and 001Ch. It holds fifteen key codes (scan code high, character low).
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

namespace bda {
constexpr uint16_t KEYBOARD_HEAD = 0x1A;
constexpr uint16_t KEYBOARD_TAIL = 0x1C;
constexpr uint16_t KEYBOARD_BUFFER = 0x1E;
constexpr uint16_t KEYBOARD_BUFFER_END = 0x3E;
constexpr uint16_t KEYBOARD_BUFFER_START_PTR = 0x80;
constexpr uint16_t KEYBOARD_BUFFER_END_PTR = 0x82;
}  // namespace bda

constexpr uint8_t CTRL_BREAK_VECTOR = 0x1B;

class BiosKeyboard {
  public:
    explicit BiosKeyboard(Machine& machine);

    // A key arrives from the keyboard. A full buffer beeps and drops it, as the BIOS does.
    void press(uint16_t code);
    // Ctrl-Break: the BIOS calls vector 1Bh and leaves a zero key code.
    void ctrl_break();

    bool empty() const;
    uint16_t peek() const;
    uint16_t take();

  private:
    uint16_t advance(uint16_t ptr) const;

    Machine& machine_;
};

}  // namespace pc
