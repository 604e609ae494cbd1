/*
 * Reads a --midi value into a kind and a target, and fits or removes the emulated card to match.
 */
#include "host/midi_choice.h"

#include <string_view>

namespace host {

namespace {

constexpr std::string_view ALSA_PREFIX = "alsa:";
constexpr std::string_view DEVICE_PREFIX = "device:";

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
        // A bare "alsa:" fails the size test and ends in the error below.
        kind = MidiChoice::Kind::Alsa;
        target = value.substr(ALSA_PREFIX.size());
    } else if (v.starts_with(DEVICE_PREFIX) && v.size() > DEVICE_PREFIX.size()) {
        kind = MidiChoice::Kind::Device;
        target = value.substr(DEVICE_PREFIX.size());
    } else {
        return "--midi: '" + value + "' is not sim, none, alsa:NAME or device:PATH";
    }
    // Nothing is stored before the value has parsed, so a bad one leaves the earlier choice whole,
    // and a good one replaces both fields.
    choice.kind = kind;
    choice.target = std::move(target);
    config.mpu401 = kind != MidiChoice::Kind::None;
    return {};
}

}  // namespace host
