// The command line of a subcommand (korvanta send|fetch|convert|info|detect ...): its own options,
// the host's options for the link and the sampler, and its files, options before or after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"

namespace host {

constexpr int CHANNEL_AUTO = -1;

struct SubcommandLine {
    std::string name;                // "send", "fetch", ...
    std::vector<std::string> files;  // absolute host paths, as given
    bool quiet = false;              // -q: no progress
    bool help = false;
    int channel = 0;     // 0 to 8, or CHANNEL_AUTO
    std::string output;  // -o: the one output of convert
    std::string to;      // --to: the extension of convert's outputs, without the dot
    HostOptions host;
};

struct ParsedSubcommand {
    SubcommandLine line;
    std::string error;  // one line; empty when the command line is good
};

// The extension of a file name with its dot, in capitals as DOS has it.
std::string upper_extension(const std::string& file);
// True when `word` names a subcommand.
bool is_subcommand(const std::string& word);
// `args` from the subcommand's name on.
ParsedSubcommand parse_subcommand(const std::vector<std::string>& args, const std::string& cwd,
                                  std::vector<std::string> environment);
// The --help text of one subcommand, and the lines that list them all for korvanta --help.
std::string subcommand_usage(const std::string& name);
std::string subcommand_list();

}  // namespace host
