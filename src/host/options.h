// The host's own long options. Whatever is not one of them goes to the program as its command line.
#pragma once

#include <string>
#include <vector>

#include "host/midi_choice.h"
#include "host/window_choice.h"
#include "pc/machine.h"

namespace host {

struct HostOptions {
    pc::MachineConfig machine;
    bool headless = false;
    WindowChoice window;
    std::string script;      // a file of script lines; empty: none
    std::string screenshot;  // written when the program has ended; empty: none
    std::string dump;        // the same, the text cells
    bool help = false;
    bool version = false;
    MidiChoice midi;                        // what is on the MIDI card's cable
    bool list_midi = false;                 // list the ALSA raw MIDI ports instead of running
    std::vector<std::string> program_args;  // the program's argv, its name first
    std::vector<std::string> given;         // the long options given, by name without "--"
};

struct ParsedOptions {
    HostOptions options;
    std::string error;  // one line; empty when the command line is good
};

// `args` without the host's own name; `cwd` is where relative paths start from.
ParsedOptions parse_options(const std::vector<std::string>& args, const std::string& cwd,
                            std::vector<std::string> environment);

// True when the long option `name` (without "--") takes a value.
bool option_takes_value(const std::string& name);

// The --help text.
std::string usage();
// The --version text of `program`: korvanta, or s612sim beside it.
std::string version_text(const char* program = "korvanta");

}  // namespace host
