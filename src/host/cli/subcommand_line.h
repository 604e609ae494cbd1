// The command line of a subcommand (korvanta send|fetch|convert|info|detect ...): its own options,
// the host's options for the link and the sampler, and its files, options before or after them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/sound/import_choice.h"

namespace host {

constexpr int CHANNEL_AUTO = -1;
// The file name that stands for standard input or standard output.
constexpr const char* STANDARD_STREAM = "-";

struct SubcommandLine {
    std::string name;                // "send", "fetch", ...
    std::vector<std::string> files;  // absolute host paths, as given ("-" kept as it is)
    bool quiet = false;              // -q: no progress
    bool help = false;
    int channel = 0;     // 0 to 8, or CHANNEL_AUTO
    std::string output;  // -o: the one output of convert, a folder for all, or "-"
    bool output_folder = false;
    std::string to;           // --to: the extension of convert's outputs, without the dot
    bool no_clobber = false;  // -n: an existing output is kept
    bool json = false;        // info --json
    std::string series;       // fetch --series: a printf pattern of the files' names
    ImportChoice import;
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
// The subcommand nearest to a mistyped `word`; empty when none is near.
std::string nearest_subcommand(const std::string& word);
// Where the subcommand's word is in the whole command line (options may come before it): the
// first argument that is neither an option nor an option's value nor a program argument (-A, /M).
std::optional<size_t> subcommand_word(const std::vector<std::string>& args);
// `args` from the subcommand's name on.
ParsedSubcommand parse_subcommand(const std::vector<std::string>& args, const std::string& cwd,
                                  std::vector<std::string> environment);
// The name of number `n` in a --series pattern ("disk1-%02d.612", 3: "disk1-03.612").
std::string series_name(const std::string& pattern, unsigned n);
// The --help text of one subcommand, and the lines that list them all for korvanta --help.
std::string subcommand_usage(const std::string& name);
std::string subcommand_list();

}  // namespace host
