// What sets the configured display adapters apart, for the devices that differ between them.
#pragma once

#include "pc/machine.h"

namespace pc {

// EGA and VGA: planar memory at A000h, a Graphics Controller, a Sequencer and an EGA BIOS.
inline bool has_ega(Adapter a) {
    return a == Adapter::Vga || a == Adapter::Ega || a == Adapter::Ega64;
}

}  // namespace pc
