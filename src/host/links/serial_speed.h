// A serial line's speed in baud, any number the driver takes (MIDI's 31250 is none of the
// termios constants).
#pragma once

namespace host {

// Sets both directions to `baud` and reads it back: false when the line did not take it.
bool set_serial_speed(int fd, unsigned baud);

}  // namespace host
