// Pseudo-terminals and raw terminal lines, for MIDI bytes that travel through a terminal device.
#pragma once

#include <optional>
#include <string>

#include "pc/backends.h"
#include "pc/clock.h"

namespace host {

// Sets a terminal to pass bytes untouched: no echo, no line editing, no translation, no flow
// control, eight bits and one stop bit, and checks them back. The line speed is left as it is.
// False when `fd` is not a terminal or did not take every setting.
bool make_raw(int fd);

// True for the slave side of a pseudo-terminal, whose speed means nothing.
bool is_pty_slave(int fd);

// A MIDI line: raw, and a serial port at `baud`. What failed, or empty.
std::string set_up_line(int fd, unsigned baud);

struct Pty {
    int master = -1;         // the caller's to close
    std::string slave_path;  // what the other side opens
};

// A new pseudo-terminal in raw mode; nullopt with a one-line error when none can be had.
std::optional<Pty> open_pty(std::string& error);

// Serves `peer` on `fd`: every byte read is handed to it as arrived `byte_time` after now, or after
// the one before, or after the last byte written has crossed, if that is later (as the wire
// delivers them, one turn at a time), and every byte it has due is written up to a slice ahead of
// its time, a message's last byte only a few ms ahead. Returns when the other side has closed the
// line.
void serve_peer(int fd, pc::MidiLink& peer, pc::Nanoseconds byte_time, pc::Clock& clock);

}  // namespace host
