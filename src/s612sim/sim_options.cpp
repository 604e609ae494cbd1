/*
 * Turns the text of the simulator's options into fields of SimOptions. A caller looks an option up
 * by name with find_sim_option and calls the entry's apply function, which is one of the setters
 * here. A setter answers an empty string on success and otherwise a message that quotes the value.
 * Numbers go through number_in, so they share one idea of what a number is.
 */
#include "s612sim/sim_options.h"

#include <charconv>

#include "s612sim/sim_memory.h"

namespace s612sim {

namespace {

constexpr uint32_t MAX_DELAY_MS = 60000;
constexpr uint32_t MAX_DATA_BYTE = 0x7F;

// The whole text must be decimal digits: "12x" fails because parsing stops before the end, "-1"
// because an unsigned parse takes no sign, and a number beyond 32 bits through ec. Both bounds are
// included.
std::optional<uint32_t> number_in(std::string_view text, uint32_t low, uint32_t high) {
    uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

std::string range_error(const char* option, const std::string& value, uint32_t low, uint32_t high) {
    return std::string("--") + option + ": '" + value + "' is not a number from " + std::to_string(low) +
           " to " + std::to_string(high);
}

// "wrongchannel" answers on the channel after its own; "wrongchannel:BYTE" on any data byte.
std::string set_reply_channel(SimOptions& o, std::string_view arg, const std::string& value) {
    o.faults.wrong_channel = true;
    // With no byte given, reply_channel keeps what it had, so a byte set by an earlier fault
    // option stays in force.
    if (arg.empty()) return {};
    const auto byte = number_in(arg, 0, MAX_DATA_BYTE);
    if (!byte) return range_error("sim-fault wrongchannel", value, 0, MAX_DATA_BYTE);
    o.faults.reply_channel = static_cast<uint8_t>(*byte);
    return {};
}

}  // namespace

std::string set_channel(SimOptions& o, const std::string& value) {
    const auto n = number_in(value, 1, 9);
    if (!n) return range_error(SIM_CHANNEL.name, value, 1, 9);
    o.channel = static_cast<int>(*n);
    return {};
}

std::string set_block(SimOptions& o, const std::string& value) {
    const auto n = number_in(value, 1, WAVE_SAMPLES);
    if (!n) return range_error(SIM_BLOCK.name, value, 1, WAVE_SAMPLES);
    o.block_samples = *n;
    return {};
}

std::string set_delay(SimOptions& o, const std::string& value) {
    const auto n = number_in(value, 0, MAX_DELAY_MS);
    if (!n) return range_error(SIM_DELAY.name, value, 0, MAX_DELAY_MS);
    o.delay_ms = *n;
    return {};
}

std::string set_sample(SimOptions& o, const std::string& value) {
    // Only the name is checked and kept here; the file is not opened.
    if (value.empty()) return "--sim-sample needs a file name";
    o.sample_file = value;
    return {};
}

std::string set_pacing(SimOptions& o, const std::string& value) {
    if (value != "on" && value != "off") return "--sim-pacing: '" + value + "' is not on or off";
    o.pacing = value == "on";
    return {};
}

// Each call adds to the faults already set. The value is split at its first colon: "break:100"
// gives the name "break" and the argument "100".
std::string add_fault(SimOptions& o, const std::string& value) {
    const std::string_view v = value;
    const size_t colon = v.find(':');
    const std::string_view name = v.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? std::string_view{} : v.substr(colon + 1);
    // Tells "odd" from "odd:", which both have an empty argument; the second is refused as
    // unknown, while "wrongchannel:" counts as "wrongchannel".
    const bool bare = colon == std::string_view::npos;
    if (bare && name == "silent")
        o.faults.silent = true;
    else if (bare && name == "odd")
        o.faults.odd = true;
    else if (bare && name == "empty")
        o.faults.empty = true;
    else if (bare && name == "garbage")
        o.faults.garbage = true;
    else if (bare && name == "realtime")
        o.faults.realtime = true;
    else if (name == "wrongchannel")
        return set_reply_channel(o, arg, value);
    else if (name == "break" && !bare) {
        // Zero is allowed and differs from an unset break_after: the optional then holds 0.
        const auto n = number_in(arg, 0, WAVE_SAMPLES);
        if (!n) return range_error("sim-fault break", value, 0, WAVE_SAMPLES);
        o.faults.break_after = *n;
    } else {
        return "--sim-fault: unknown fault '" + value + "' (" + SIM_FAULT.value + ")";
    }
    return {};
}

const SimOption* find_sim_option(std::string_view name) {
    for (const SimOption* option : SIM_OPTIONS) {
        if (name == option->name) return option;
    }
    return nullptr;
}

}  // namespace s612sim
