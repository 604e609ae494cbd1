#include "host/cli/subcommand_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "frame/subcommand_entry.h"

namespace host {

namespace {

struct SubcommandRow {
    const char* name;
    const char* files;  // the synopsis after the name
    const char* what;
    int min_files, max_files;
    const char* example;
};

constexpr int MANY = 1 << 20;

const SubcommandRow SUBCOMMANDS[] = {
    {"send", "FILE", "load a sample file and send it to the S612, as Load Disk to S612", 1, 1,
     "korvanta send piano.612"},
    {"fetch", "FILE",
     "fetch the S612's sample and save it; the format by the extension (.612, .syx, .wav, .aif)", 1, 1,
     "korvanta fetch backup.syx"},
    {"convert", "IN... [-o OUT | --to 612|syx|wav|aif]",
     "convert sample files (any readable) to .612, .syx, .wav or .aif; each output beside its input, never "
     "over it",
     1, MANY, "korvanta convert *.smp --to 612"},
    {"info", "FILE...", "format, settings bytes (hex), length, peak, RMS and DC offset of sample files", 1,
     MANY, "korvanta info piano.612"},
    {"play", "FILE", "listen to a sample file as the S612 would play it, as F12 does in the window", 1, 1,
     "korvanta play piano.612"},
    {"detect", "", "find the S612's channel, as auto-connection does, and print it", 0, 0, "korvanta detect"},
    {"library", "DIR... [--dupes|--find TEXT|--json|--sheet OUT/]",
     "catalogue the sample files under folders: duplicates across formats, a contact sheet", 1, MANY,
     "korvanta library ~/samples --dupes"},
};

const SubcommandRow* find_subcommand(const std::string& name) {
    for (const SubcommandRow& row : SUBCOMMANDS)
        if (name == row.name) return &row;
    return nullptr;
}

std::string set_channel(SubcommandLine& line, const std::string& value) {
    if (value == "auto") {
        line.channel = CHANNEL_AUTO;
        return {};
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 9)
        return "--channel: '" + value + "' is not 1 to 9 or auto";
    line.channel = n - 1;
    return {};
}

std::string set_to(SubcommandLine& line, const std::string& value) {
    const std::string ext = value.starts_with(".") ? value.substr(1) : value;
    if (!subcommand_writes(upper_extension("x." + ext).c_str()))
        return "--to: no writer for '" + value + "' files";
    line.to = ext;
    std::transform(line.to.begin(), line.to.end(), line.to.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return {};
}

// Takes the subcommand's own options out of `args`, leaving the host's options and the files.
std::string take_own_options(SubcommandLine& line, std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued = a == "--channel" || a == "--to" || a == "-o" || a == "--output";
        const size_t equals = a.find('=');
        const std::string name = a.starts_with("--") && equals != std::string::npos ? a.substr(0, equals) : a;
        std::string value;
        if (valued) {
            if (i + 1 == args.size()) return a + " needs a value";
            value = args[++i];
        } else if (name != a) {
            value = a.substr(equals + 1);
        }
        std::string error;
        if (a == "-q" || a == "--quiet") {
            line.quiet = true;
        } else if (a == "-h" || a == "--help") {
            line.help = true;
        } else if (name == "--channel") {
            error = set_channel(line, value);
        } else if (name == "--to") {
            error = set_to(line, value);
        } else if (name == "-o" || name == "--output") {
            line.output = value;
        } else {
            rest.push_back(a);
        }
        if (!error.empty()) return error;
    }
    args = std::move(rest);
    return {};
}

std::string check_files(const SubcommandLine& line, const SubcommandRow& row) {
    const int count = static_cast<int>(line.files.size());
    if (count < row.min_files) return line.name + ": a file is missing (see --help)";
    if (count > row.max_files) return line.name + ": too many files (see --help)";
    if (line.name == "convert" && line.output.empty() == line.to.empty())
        return "convert: give either -o OUT or --to 612|syx|wav|aif";
    if (!line.output.empty() && count != 1) return "convert: -o takes one input";
    return {};
}

}  // namespace

std::string upper_extension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

bool is_subcommand(const std::string& word) {
    return find_subcommand(word) != nullptr;
}

ParsedSubcommand parse_subcommand(const std::vector<std::string>& args, const std::string& cwd,
                                  std::vector<std::string> environment) {
    ParsedSubcommand parsed;
    SubcommandLine& line = parsed.line;
    line.name = args.at(0);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    parsed.error = take_own_options(line, rest);
    if (!parsed.error.empty() || line.help) return parsed;
    ParsedOptions host = parse_options(rest, cwd, std::move(environment));
    if (!host.error.empty()) {
        parsed.error = host.error;
        return parsed;
    }
    line.host = std::move(host.options);
    for (size_t i = 1; i < line.host.program_args.size(); ++i) {
        const std::string& f = line.host.program_args[i];
        if (f.starts_with("-") && f.size() > 1) {
            parsed.error = line.name + ": unknown option " + f + " (see --help)";
            return parsed;
        }
        line.files.push_back((std::filesystem::path(cwd) / line.host.program_args[i]).lexically_normal());
    }
    if (!line.output.empty()) line.output = (std::filesystem::path(cwd) / line.output).lexically_normal();
    parsed.error = check_files(line, *find_subcommand(line.name));
    return parsed;
}

std::string subcommand_usage(const std::string& name) {
    const SubcommandRow& row = *find_subcommand(name);
    std::string out = std::string("Usage: korvanta ") + row.name + " [OPTION]... " + row.files + "\n" +
                      row.what + ".\n\nExample: " + row.example +
                      "\n\nOptions, before or after the files:\n"
                      "  -q, --quiet                   no progress on standard error\n";
    if (name == "convert") {
        out +=
            "  -o, --output OUT              the output of the one input\n"
            "  --to 612|syx|wav|aif          each output beside its input with this extension\n";
    } else if (name != "info" && name != "play") {
        out += "  --channel 1-9|auto            the S612's channel (default 1; auto scans first)\n";
    }
    out +=
        "  --rate HZ, --midi, --no-midi-pacing, --virtual-time, --sim-*   as for the window (korvanta "
        "--help)\n"
        "  -h, --help                    show this text\n\n"
        "Exit status: 0 done, 1 a transfer or a file failed, 2 bad usage, 130 stopped by Ctrl-C.\n";
    return out;
}

std::string subcommand_list() {
    std::string out = "Subcommands, with no window (korvanta SUBCOMMAND --help for each):\n";
    for (const SubcommandRow& row : SUBCOMMANDS) {
        std::string left = std::string("  ") + row.name + " " + row.files;
        left.resize(std::max<size_t>(left.size() + 2, 40), ' ');
        out += left + row.what + '\n';
    }
    return out;
}

}  // namespace host
