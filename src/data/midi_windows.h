// The stored windows of the MIDI link.
#pragma once

#include "screen/windows.h"

extern const WindowImage send_error_window;  // 39 x 7, a send that stopped
extern const WindowImage read_error_window;  // 39 x 8, a fetch that failed
extern const WindowImage checking_window;    // 31 x 5, over the connection check
extern const WindowImage detection_window;   // 44 x 5, over the auto-connection scan
// 38 x 5. Nothing shows it: there is no probe for the card, whose absence every exchange meets
// as a time-out of its own.
extern const WindowImage midi_interface_warning_window;
