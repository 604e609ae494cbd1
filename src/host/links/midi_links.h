// What is on the other end of the emulated MIDI card's cable: the built-in simulated S612 (the
// default), nothing (a PC with no card), an ALSA raw MIDI port, or any raw byte device.
#pragma once

#include <memory>
#include <string>

#include "host/midi_choice.h"
#include "pc/backends.h"
#include "pc/machine.h"

namespace host {

class StreamLink;

struct OpenedLink {
    std::unique_ptr<pc::MidiLink> link;  // null for none, and on an error
    std::string error;                   // one line; empty when the link is open
    StreamLink* line = nullptr;          // the link, when it is a host line that can go away
    std::string opened;                  // the ALSA port a name chose ("hw:1,0,0"), or empty
};

// What a host tells when its line went away during a transfer.
constexpr const char* LINE_GONE = "the MIDI interface went away (unplugged, or the line hung up)";

// Opens the chosen link for a machine with `config`, before the window opens. A real line runs
// on the real clock only: on a virtual one every time-out would pass at once.
OpenedLink open_midi_link(const MidiChoice& choice, const pc::MachineConfig& config);

// Tells on standard error which port a name chose.
void tell_opened(const OpenedLink& opened);

// --list-midi: the ALSA raw MIDI ports, as `amidi -l` lists them.
std::string list_midi_ports();

}  // namespace host
