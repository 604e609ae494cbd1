// The options: -A (auto-connection at start), -M (monochrome), -N (no MIDI interface), each also
// with a slash and in either case.
#pragma once

// Upper-cases every argument in place and sets the flag of each that is an option; other
// arguments are ignored.
void read_command_line(int argc, char** argv);
