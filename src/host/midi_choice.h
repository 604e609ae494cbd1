// The --midi choice: what the host puts on the emulated MIDI card's cable. Taken by the window's
// options and a subcommand's alike; the links themselves are opened in links/.
#pragma once

#include <string>

#include "pc/machine.h"
#include "s612sim/sim_options.h"

namespace host {

struct MidiChoice {
    enum class Kind { Sim, None, Alsa, Device };
    Kind kind = Kind::Sim;
    std::string target;  // the ALSA port or the device path
    s612sim::SimOptions sim;
};

// "--midi sim|none|alsa:NAME|device:PATH". "none" also takes the card out of the machine.
// Answers a one-line error, or empty.
std::string set_midi(MidiChoice& choice, pc::MachineConfig& config, const std::string& value);

}  // namespace host
