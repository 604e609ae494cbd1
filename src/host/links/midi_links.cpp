/*
 * Turns the user's MIDI choice into an open link or a one-line error. The simulator is built
 * directly, while real lines pass through one helper that also records the port a name led to.
 * Choosing none leaves both link and error empty, so a null link alone does not mean failure.
 */
#include "host/links/midi_links.h"

#include <cstdio>

#include "host/links/alsa_midi.h"
#include "host/links/device_link.h"
#include "s612sim/s612_sim.h"

namespace host {

namespace {

void open_line(const MidiChoice& choice, OpenedLink& opened) {
    std::unique_ptr<StreamLink> line;
    if (choice.kind == MidiChoice::Kind::Alsa) {
        std::unique_ptr<AlsaLink> alsa = AlsaLink::open(choice.target, opened.error);
        // Recorded when it tells the user something new: a part of a name is, "hw:1,0,0" given
        // outright is not.
        if (alsa && alsa->device() != choice.target) opened.opened = alsa->device();
        line = std::move(alsa);
    } else {
        line = DeviceLink::open(choice.target, opened.error);
    }
    // Taken before the move, which empties `line`; it points at the object `link` owns, and is
    // null when opening failed.
    opened.line = line.get();
    opened.link = std::move(line);
}

}  // namespace

OpenedLink open_midi_link(const MidiChoice& choice, const pc::MachineConfig& config) {
    OpenedLink opened;
    switch (choice.kind) {
        case MidiChoice::Kind::None:
            break;
        case MidiChoice::Kind::Sim:
            opened.link = s612sim::make_sim(choice.sim, opened.error);
            break;
        case MidiChoice::Kind::Alsa:
        case MidiChoice::Kind::Device:
            if (config.virtual_time) {
                opened.error = "--midi alsa: and device: need the real clock, not --virtual-time";
            } else {
                open_line(choice, opened);
            }
            break;
    }
    return opened;
}

void tell_opened(const OpenedLink& opened) {
    if (!opened.opened.empty()) std::fprintf(stderr, "korvanta: MIDI on %s\n", opened.opened.c_str());
}

std::string list_midi_ports() {
    const std::vector<RawMidiPort> ports = raw_midi_ports();
    return ports.empty() ? "No ALSA raw MIDI ports.\n" : format_raw_midi_ports(ports);
}

}  // namespace host
