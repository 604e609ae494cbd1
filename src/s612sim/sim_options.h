// How the simulated S612 is told to behave: the same options for the host's flags, the stand-alone
// program and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace s612sim {

struct SimFaults {
    bool silent = false;                   // answers nothing
    std::optional<uint32_t> break_after;   // wave data stops dead after this many samples of the sample
    bool odd = false;                      // every wave block ends inside a sample
    bool empty = false;                    // every wave block carries no sample
    bool garbage = false;                  // stray bytes before every reply
    bool realtime = false;                 // timing clock and active sensing all through every reply
    bool wrong_channel = false;            // replies carry another channel byte than its own:
    std::optional<uint8_t> reply_channel;  // this one, or else the channel after its own
};

struct SimOptions {
    int channel = 1;  // the exclusive channel, 1 to 9 as the user counts
    uint32_t block_samples = 256;
    uint32_t delay_ms = 0;    // from the end of a request to the start of its reply
    bool pacing = true;       // replies at the wire rate; off: as fast as the line takes them
    std::string sample_file;  // a .612 file as its memory; empty: a decaying tone
    SimFaults faults;
};

using ApplySimOption = std::string (*)(SimOptions& options, const std::string& value);

struct SimOption {
    const char* name;   // as on the command line, without the leading dashes
    const char* value;  // what the value looks like
    const char* help;
    ApplySimOption apply;  // answers a one-line error, or empty
};

std::string set_channel(SimOptions& options, const std::string& value);
std::string set_block(SimOptions& options, const std::string& value);
std::string set_delay(SimOptions& options, const std::string& value);
std::string set_sample(SimOptions& options, const std::string& value);
std::string set_pacing(SimOptions& options, const std::string& value);
// silent, break:N, odd, empty, garbage, realtime, wrongchannel or wrongchannel:BYTE; repeatable
std::string add_fault(SimOptions& options, const std::string& value);

inline constexpr SimOption SIM_CHANNEL = {"sim-channel", "1-9", "the simulated S612's channel (default 1)",
                                          set_channel};
inline constexpr SimOption SIM_BLOCK = {"sim-block", "N", "samples in a wave block (default 256)", set_block};
inline constexpr SimOption SIM_DELAY = {"sim-delay", "MS", "its reply delay (default 0)", set_delay};
inline constexpr SimOption SIM_SAMPLE = {"sim-sample", "FILE", "a .612 file as its memory (default a tone)",
                                         set_sample};
inline constexpr SimOption SIM_PACING = {"sim-pacing", "on|off",
                                         "its replies at 31250 baud, or unpaced (default on)", set_pacing};
// The value names every fault, so that a missing or unknown one is answered with the list.
inline constexpr SimOption SIM_FAULT = {"sim-fault",
                                        "silent|break:N|odd|empty|garbage|realtime|wrongchannel[:BYTE]",
                                        "a fault of the simulated S612 (repeatable)", add_fault};

inline constexpr const SimOption* SIM_OPTIONS[] = {&SIM_CHANNEL, &SIM_BLOCK,  &SIM_DELAY,
                                                   &SIM_SAMPLE,  &SIM_PACING, &SIM_FAULT};

const SimOption* find_sim_option(std::string_view name);

}  // namespace s612sim
