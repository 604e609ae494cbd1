#include "host/links/midi_links.h"

#include <cstdio>

#include "host/links/alsa_midi.h"
#include "host/links/device_link.h"
#include "s612sim/s612_sim.h"

namespace host {

namespace {

constexpr std::string_view ALSA_PREFIX = "alsa:";
constexpr std::string_view DEVICE_PREFIX = "device:";

void open_line(const MidiChoice& choice, OpenedLink& opened) {
    std::unique_ptr<StreamLink> line;
    if (choice.kind == MidiChoice::Kind::Alsa) {
        std::unique_ptr<AlsaLink> alsa = AlsaLink::open(choice.target, opened.error);
        if (alsa && alsa->device() != choice.target) opened.opened = alsa->device();
        line = std::move(alsa);
    } else {
        line = DeviceLink::open(choice.target, opened.error);
    }
    opened.line = line.get();
    opened.link = std::move(line);
}

}  // namespace

std::string set_midi(MidiChoice& choice, pc::MachineConfig& config, const std::string& value) {
    const std::string_view v = value;
    MidiChoice::Kind kind;
    std::string target;
    if (v == "sim") {
        kind = MidiChoice::Kind::Sim;
    } else if (v == "none") {
        kind = MidiChoice::Kind::None;
    } else if (v.starts_with(ALSA_PREFIX) && v.size() > ALSA_PREFIX.size()) {
        kind = MidiChoice::Kind::Alsa;
        target = value.substr(ALSA_PREFIX.size());
    } else if (v.starts_with(DEVICE_PREFIX) && v.size() > DEVICE_PREFIX.size()) {
        kind = MidiChoice::Kind::Device;
        target = value.substr(DEVICE_PREFIX.size());
    } else {
        return "--midi: '" + value + "' is not sim, none, alsa:NAME or device:PATH";
    }
    choice.kind = kind;
    choice.target = std::move(target);
    config.mpu401 = kind != MidiChoice::Kind::None;
    return {};
}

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
