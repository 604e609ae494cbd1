/*
 * Parses the host's command line from one table of rows, each pairing an option's name and help
 * with the function that stores its value. The parser walks the arguments once, finds the row,
 * works out where its value comes from and calls that function, which answers an error text or an
 * empty string. The first error ends the walk. The usage text is printed from the same table, so a
 * new row is parsed and documented together. Arguments that are not options are collected in order
 * for the emulated program.
 */
#include "host/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "korvanta_version.h"

namespace host {

namespace {

constexpr const char* PROGRAM_NAME = "KORVANTA.EXE";

// Answers an error, or empty when the value is good.
using Apply = std::string (*)(HostOptions& options, const std::string& value, const std::string& cwd);

// A non-null `value` does two jobs: it makes the parser demand a value, and it is the placeholder
// shown in the usage text and in the "needs" error.
struct OptionRow {
    const char* name;
    const char* value;  // null: the option takes no value
    const char* help;
    Apply apply;
};

// `value` from `cwd`, without "." and ".." and without a slash at the end.
std::string absolute_path(const std::string& cwd, const std::string& value) {
    // An absolute `value` replaces `cwd` in the join. The ".." parts are resolved by text alone,
    // without asking the file system: "../x/" from /home/u becomes /home/x/, even where u is a
    // symbolic link.
    std::filesystem::path p = (std::filesystem::path(cwd) / value).lexically_normal();
    // A path ending in a slash has an empty file name, and its parent is the same path without the
    // slash. The root has no relative part and so stays "/".
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p.string();
}

std::string set_adapter(HostOptions& o, const std::string& value, const std::string&) {
    struct Name {
        const char* name;
        pc::Adapter adapter;
    };
    constexpr Name NAMES[] = {{"vga", pc::Adapter::Vga},
                              {"ega", pc::Adapter::Ega},
                              {"ega64", pc::Adapter::Ega64},
                              {"cga", pc::Adapter::Cga},
                              {"mda", pc::Adapter::Mda}};
    for (const Name& n : NAMES) {
        if (value == n.name) {
            o.machine.adapter = n.adapter;
            return {};
        }
    }
    return "--adapter: unknown adapter '" + value + "' (vga, ega, ega64, cga or mda)";
}

std::string set_memory(HostOptions& o, const std::string& value, const std::string&) {
    uint32_t bytes = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
    // The end test refuses trailing text: "640K" parses as 640 and stops at the K. A number too
    // large for 32 bits, such as 4294967296, is refused through `ec`.
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
        return "--memory: '" + value + "' is not a number of bytes";
    }
    o.machine.far_memory = bytes;
    return {};
}

// Rates a sound file may be read at and written with.
constexpr uint32_t MIN_SOUND_RATE = 1000, MAX_SOUND_RATE = 192000;

std::string set_rate(HostOptions& o, const std::string& value, const std::string&) {
    uint32_t hz = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), hz);
    // The error text spells the limits out, so a change to the two constants has to be made there
    // as well.
    if (ec != std::errc() || end != value.data() + value.size() || hz < MIN_SOUND_RATE || hz > MAX_SOUND_RATE)
        return "--rate: '" + value + "' is not a rate from 1000 to 192000 Hz";
    o.machine.sound_rate = hz;
    return {};
}

std::string add_drive(HostOptions& o, const std::string& value, const std::string& cwd) {
    // Three characters are the least that leave a directory after the "=".
    const bool lettered =
        value.size() >= 3 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == '=';
    if (!lettered) return "--drive: '" + value + "' is not LETTER=DIRECTORY";
    const std::string dir = absolute_path(cwd, value.substr(2));
    std::error_code ec;
    // With an error code, a path that cannot be examined counts as no directory and is reported,
    // instead of throwing.
    if (!std::filesystem::is_directory(dir, ec)) return "--drive: " + dir + " is not a directory";
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    // The letter is already in upper case, so the last mapping of a drive wins: after "c=/a" and
    // "C=/b" only C on /b is left.
    std::erase_if(o.machine.drives, [letter](const pc::DriveMapping& d) { return d.letter == letter; });
    o.machine.drives.push_back({letter, dir});
    return {};
}

std::string set_scaling(HostOptions& o, const std::string& value, const std::string&) {
    struct Name {
        const char* name;
        Scaling scaling;
    };
    constexpr Name NAMES[] = {
        {"sharp", Scaling::Sharp}, {"nearest", Scaling::Nearest}, {"linear", Scaling::Linear}};
    for (const Name& n : NAMES) {
        if (value == n.name) {
            o.window.scaling = n.scaling;
            // Kept apart from the value, so that asking for the default by name can be told from
            // not asking.
            o.window.scaling_given = true;
            return {};
        }
    }
    return "--scale: unknown scaling '" + value + "' (sharp, nearest or linear)";
}

std::string set_fullscreen(HostOptions& o, const std::string&, const std::string&) {
    o.window.fullscreen = true;
    o.window.fullscreen_given = true;
    return {};
}

// The member is a template argument, so each instance is a plain function that fits the `Apply`
// pointer in a row.
template <bool HostOptions::*FLAG>
std::string set_flag(HostOptions& o, const std::string&, const std::string&) {
    o.*FLAG = true;
    return {};
}

// VALUE lets an option switch a field off as well as on: "no-mouse" stores false in `mouse`.
template <bool pc::MachineConfig::*FIELD, bool VALUE>
std::string set_machine_flag(HostOptions& o, const std::string&, const std::string&) {
    o.machine.*FIELD = VALUE;
    return {};
}

template <std::string HostOptions::*PATH>
std::string set_path(HostOptions& o, const std::string& value, const std::string& cwd) {
    o.*PATH = absolute_path(cwd, value);
    return {};
}

// The value goes on as written, without `cwd`: a device path is not made absolute as the file
// options' paths are.
std::string set_midi_link(HostOptions& o, const std::string& value, const std::string&) {
    return set_midi(o.midi, o.machine, value);
}

template <const s612sim::SimOption& SIM>
std::string set_sim(HostOptions& o, const std::string& value, const std::string&) {
    return SIM.apply(o.midi.sim, value);
}

// Name, placeholder and help come from the simulator's own option, so its text is kept in one
// place.
template <const s612sim::SimOption& SIM>
constexpr OptionRow sim_row() {
    return {SIM.name, SIM.value, SIM.help, set_sim<SIM>};
}

// The order here is the order of the usage text. Names must be unique, as the lookup stops at the
// first match.
const OptionRow OPTIONS[] = {
    {"adapter", "vga|ega|ega64|cga|mda", "the display adapter (default vga)", set_adapter},
    {"no-mouse", nullptr, "no mouse driver", set_machine_flag<&pc::MachineConfig::mouse, false>},
    {"memory", "BYTES", "far memory for the program (default 4194304)", set_memory},
    {"drive", "X=DIR", "drive X is the folder DIR (repeatable; default C: is /)", add_drive},
    {"scale", "sharp|nearest|linear", "how the window scales the screen (default sharp)", set_scaling},
    {"fullscreen", nullptr, "start in fullscreen; Alt-Enter switches", set_fullscreen},
    {"headless", nullptr, "no window: a script gives the input", set_flag<&HostOptions::headless>},
    {"script", "FILE", "timed input and checks, one command a line", set_path<&HostOptions::script>},
    {"virtual-time", nullptr, "a virtual clock that jumps over waits",
     set_machine_flag<&pc::MachineConfig::virtual_time, true>},
    {"screenshot", "FILE", "write a PNG of the screen when the program ends",
     set_path<&HostOptions::screenshot>},
    {"dump", "FILE", "write the text cells when the program ends", set_path<&HostOptions::dump>},
    {"help", nullptr, "show this text (-h too)", set_flag<&HostOptions::help>},
    {"version", nullptr, "show the version and exit", set_flag<&HostOptions::version>},
    {"midi", "sim|none|alsa:NAME|device:PATH[@BAUD]", "the MIDI cable (default sim, the built-in S612)",
     set_midi_link},
    {"list-midi", nullptr, "list the ALSA raw MIDI ports and exit", set_flag<&HostOptions::list_midi>},
    {"no-midi-pacing", nullptr, "the MIDI card takes bytes faster than the wire carries them",
     set_machine_flag<&pc::MachineConfig::midi_pacing, false>},
    {"rate", "HZ", "sound files are read at and written with HZ (default 32000)", set_rate},
    sim_row<s612sim::SIM_CHANNEL>(),
    sim_row<s612sim::SIM_BLOCK>(),
    sim_row<s612sim::SIM_DELAY>(),
    sim_row<s612sim::SIM_SAMPLE>(),
    sim_row<s612sim::SIM_FAULT>(),
};

// Only a full name matches, not a shortened one. The pointer leads into the static table and stays
// valid.
const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : OPTIONS) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

// When `error` is set, the options hold whatever was stored before the bad argument, so the caller
// has to look at `error` first.
ParsedOptions parse_options(const std::vector<std::string>& args, const std::string& cwd,
                            std::vector<std::string> environment) {
    ParsedOptions parsed;
    HostOptions& o = parsed.options;
    o.machine.host_cwd = cwd;
    o.machine.environment = std::move(environment);
    o.machine.echo_stdout = true;
    o.program_args.push_back(PROGRAM_NAME);
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_ended && arg == "-h") {
            o.help = true;
            continue;
        }
        // A plain argument does not end the options: in "-A --headless" the second is still the
        // host's.
        if (options_ended || !arg.starts_with("--")) {
            o.program_args.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped; a later one has gone to the program above.
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // The split is at the first "=": "--rate=44100" has it at index 6, which gives the 4
        // letters of "rate", and "--drive=C=/x" leaves "C=/x" as the value.
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionRow* row = find_option(name);
        if (!row) {
            parsed.error = "unknown option --" + name + " (see --help)";
            return parsed;
        }
        std::string value;
        if (row->value && equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (row->value && i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even when it starts with "--",
            // and the loop then steps over it.
            value = args[++i];
        } else if (row->value) {
            parsed.error = "--" + name + " needs " + row->value;
            return parsed;
        } else if (equals != std::string::npos) {
            parsed.error = "--" + name + " takes no value";
            return parsed;
        }
        parsed.error = row->apply(o, value, cwd);
        if (!parsed.error.empty()) return parsed;
        // Noted only once the value was accepted; a repeated option is listed each time.
        o.given.push_back(name);
    }
    return parsed;
}

// False for an unknown name too.
bool option_takes_value(const std::string& name) {
    const OptionRow* row = find_option(name);
    return row && row->value;
}

std::string usage() {
    std::string out =
        "Usage: korvanta [OPTION]... [PROGRAM ARGUMENT]...\n"
        "Runs Korvanta on an emulated PC. Arguments that are not options below (-A, -M, -N) go to\n"
        "the program; after -- every argument does.\n\n";
    for (const OptionRow& row : OPTIONS) {
        std::string left = std::string("  --") + row.name + (row.value ? std::string(" ") + row.value : "");
        // The help starts at column 32, or two spaces after a longer left part: "  --rate HZ" is
        // padded from 11 to 32, while the 46 characters of the --midi row become 48.
        left.resize(std::max<size_t>(left.size() + 2, 32), ' ');
        out += left + row.help + '\n';
    }
    return out;
}

std::string version_text(const char* program) {
    return std::string(program) + " " + KORVANTA_VERSION + "\n";
}

}  // namespace host
