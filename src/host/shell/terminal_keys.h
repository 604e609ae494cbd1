// BIOS key codes turned back into what a terminal sends for the key: characters in UTF-8, Enter
// as CR, Backspace as DEL, Ctrl-letters as control bytes, Alt as ESC before the key, cursor and
// function keys as escape sequences in the mode the program on the terminal asked for.
#pragma once

#include <vterm.h>

#include <cstdint>

namespace host {

// Sends the key through `vt`'s output. A code no key of a terminal matches sends nothing.
void terminal_key(VTerm* vt, uint16_t bios_code);

}  // namespace host
