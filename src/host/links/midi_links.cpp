#include "host/links/midi_links.h"

#include "host/links/alsa_midi.h"
#include "host/links/device_link.h"
#include "s612sim/s612_sim.h"

namespace host {

namespace {

std::unique_ptr<pc::MidiLink> open_line(const MidiChoice& choice, std::string& error) {
    if (choice.kind == MidiChoice::Kind::Alsa) return AlsaLink::open(choice.target, error);
    return DeviceLink::open(choice.target, error);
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
                opened.link = open_line(choice, opened.error);
            }
            break;
    }
    return opened;
}

std::string list_midi_ports() {
    const std::vector<RawMidiPort> ports = raw_midi_ports();
    return ports.empty() ? "No ALSA raw MIDI ports.\n" : format_raw_midi_ports(ports);
}

}  // namespace host
