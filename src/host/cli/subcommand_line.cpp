/*
 * Turns the words of a command line into a SubcommandLine or one error text. subcommand_word finds
 * where the subcommand stands; parse_subcommand then takes out the subcommand's own options, gives
 * the rest to parse_options, and reads what that leaves as files. Two tables drive this:
 * SUBCOMMANDS tells by its Uses bits what a subcommand takes, and OWN_OPTIONS ties an option to
 * the bit it needs and the function that stores it. The help texts are chosen by the same bits, so
 * a new bit needs its line in USAGE_LINES too.
 */
#include "host/cli/subcommand_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "frame/subcommand_entry.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// What a subcommand takes beyond -q and --help.
enum Uses : unsigned {
    // Each value is a single bit, so a row can OR together what it takes and one AND tests it.
    MIDI = 1,      // the link and the sampler's options
    CHANNEL = 2,   // --channel
    IMPORT = 4,    // --start, --length, --normalize, --gain, --mix
    OUTPUTS = 8,   // -o, --to
    CLOBBER = 16,  // -n
    JSON = 32,     // --json
    SERIES = 64,   // --series
};

struct SubcommandRow {
    const char* name;
    const char* files;  // the synopsis after the name
    const char* what;
    int min_files, max_files;
    const char* example;
    unsigned uses;
};

// Large enough to stand for no limit, and still an int to compare a count with.
constexpr int MANY = 1 << 20;

// The order counts: subcommand_list prints the rows as they stand, and nearest_subcommand keeps
// the earlier of two equally near names.
const SubcommandRow SUBCOMMANDS[] = {
    {"send", "FILE", "load a sample file and send it to the S612, as Load Disk to S612", 1, 1,
     "korvanta send piano.612", MIDI | CHANNEL | IMPORT},
    {"fetch", "FILE | --series PATTERN",
     "fetch the S612's sample and save it; the format by the extension (.612, .syx, .wav, .aif)", 1, 1,
     "korvanta fetch backup.syx", MIDI | CHANNEL | CLOBBER | SERIES},
    {"convert", "IN... [-o OUT | -o DIR/ --to EXT | --to 612|syx|wav|aif]",
     "convert sample files (any readable) to .612, .syx, .wav or .aif; each output beside its input, never "
     "over it",
     1, MANY, "korvanta convert *.smp --to 612", IMPORT | OUTPUTS | CLOBBER},
    {"info", "FILE...",
     "format by content, source rate, channels, bits, frames and duration, what an import takes, cuts "
     "and pads, settings bytes (hex), peak, RMS, DC offset and clipped values of sample files",
     1, MANY, "korvanta info --json piano.612", IMPORT | JSON},
    {"play", "FILE", "listen to a sample file as the S612 would play it, as F12 does in the window", 1, 1,
     "korvanta play --start 1.5 --length 250ms strings.wav", IMPORT},
    {"detect", "", "find the S612's channel, as auto-connection does, and print it", 0, 0, "korvanta detect",
     MIDI},
    {"library", "DIR... [--dupes|--find TEXT|--json|--sheet OUT/]",
     "catalogue the sample files under folders: duplicates across formats, a contact sheet", 1, MANY,
     "korvanta library ~/samples --dupes", 0},
};

const SubcommandRow* find_subcommand(const std::string& name) {
    for (const SubcommandRow& row : SUBCOMMANDS)
        if (name == row.name) return &row;
    return nullptr;
}

// Like the other functions in OWN_OPTIONS, this returns an empty string when the value was stored
// and the error text otherwise.
std::string set_channel(SubcommandLine& line, const std::string& value) {
    if (value == "auto") {
        line.channel = CHANNEL_AUTO;
        return {};
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must use up the whole value, so "3x" is refused although from_chars reads a 3
    // from it.
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 9)
        return "--channel: '" + value + "' is not 1 to 9 or auto";
    // Stored from zero: "1" becomes 0 and "9" becomes 8.
    line.channel = n - 1;
    return {};
}

std::string set_to(SubcommandLine& line, const std::string& value) {
    const std::string ext = value.starts_with(".") ? value.substr(1) : value;
    // The "x." in front is needed: a path that is only ".612" counts as a name without an
    // extension, and upper_extension would return nothing. "WAV" and ".wav" both arrive here as
    // ".WAV" and are stored as "wav".
    if (!subcommand_writes(upper_extension("x." + ext).c_str()))
        return "--to: no writer for '" + value + "' files";
    line.to = ext;
    std::transform(line.to.begin(), line.to.end(), line.to.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return {};
}

std::string set_output(SubcommandLine& line, const std::string& value) {
    line.output = value;
    return {};
}

std::string set_series(SubcommandLine& line, const std::string& value) {
    // One number, as %d, %02d or %03d, and no other conversion: the name is ours to fill.
    const size_t at = value.find('%');
    const std::string rest = at == std::string::npos ? "" : value.substr(at + 1);
    const size_t d = rest.find('d');
    // Only digits may stand between the % and the d, two at most, and no further % may follow.
    // "disk1-%02d.612" has rest "02d.612" and d at 2, which passes; "%%d" fails because its first
    // character that is no digit is the second %, before the d; "%003d" fails with d at 3.
    // series_name relies on these checks.
    const bool one = at != std::string::npos && d != std::string::npos &&
                     rest.find_first_not_of("0123456789") == d && d <= 2 &&
                     rest.find('%', d) == std::string::npos;
    if (!one) return "--series: '" + value + "' needs one number in it, as %d or %02d";
    line.series = value;
    return {};
}

template <SourceTime ImportChoice::*TIME>
std::string set_time(SubcommandLine& line, const std::string& value) {
    const std::string error = parse_source_time(value, line.import.*TIME);
    // The member pointer is a template argument, so one body serves both options and the
    // comparison picks the name to put before the error.
    return error.empty() ? error : (TIME == &ImportChoice::start ? "--start: " : "--length: ") + error;
}

std::string set_gain(SubcommandLine& line, const std::string& value) {
    const std::string error = parse_gain(value, line.import.gain_db);
    return error.empty() ? error : "--gain: " + error;
}

std::string set_mix(SubcommandLine& line, const std::string& value) {
    const std::string error = parse_mix(value, line.import.channel);
    return error.empty() ? error : "--mix: " + error;
}

template <bool SubcommandLine::*FLAG>
std::string set_flag(SubcommandLine& line, const std::string&) {
    line.*FLAG = true;
    return {};
}

std::string set_normalize(SubcommandLine& line, const std::string&) {
    line.import.normalize = true;
    return {};
}

struct OwnOption {
    const char* name;
    const char* alias;  // null: none
    bool valued;
    // One shared bit with the row's uses is enough for the option to apply.
    unsigned uses;  // 0: every subcommand takes it
    // An option without a value is called with an empty string.
    std::string (*apply)(SubcommandLine& line, const std::string& value);
};

const OwnOption OWN_OPTIONS[] = {
    {"--quiet", "-q", false, 0, set_flag<&SubcommandLine::quiet>},
    {"--help", "-h", false, 0, set_flag<&SubcommandLine::help>},
    {"--channel", nullptr, true, CHANNEL, set_channel},
    {"--to", nullptr, true, OUTPUTS, set_to},
    {"--output", "-o", true, OUTPUTS, set_output},
    {"--no-clobber", "-n", false, CLOBBER, set_flag<&SubcommandLine::no_clobber>},
    {"--json", nullptr, false, JSON, set_flag<&SubcommandLine::json>},
    {"--series", nullptr, true, SERIES, set_series},
    {"--start", nullptr, true, IMPORT, set_time<&ImportChoice::start>},
    {"--length", nullptr, true, IMPORT, set_time<&ImportChoice::length>},
    {"--normalize", nullptr, false, IMPORT, set_normalize},
    {"--gain", nullptr, true, IMPORT, set_gain},
    {"--mix", nullptr, true, IMPORT, set_mix},
};

const OwnOption* find_own(const std::string& name) {
    for (const OwnOption& o : OWN_OPTIONS)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}

// Takes the subcommand's own options out of `args`, leaving the host's options and the files.
std::string take_own_options(SubcommandLine& line, const SubcommandRow& row, std::vector<std::string>& args) {
    // Words that are not the subcommand's own are gathered here in their order and replace `args`
    // only after the loop, since `a` refers into `args` while it runs.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const size_t equals = a.find('=');
        // Only a long option is split at the equals sign: "--to=wav" gives the name "--to", while
        // "-o=x" stays one word and matches no option.
        const std::string name = a.starts_with("--") && equals != std::string::npos ? a.substr(0, equals) : a;
        const OwnOption* own = a == "--" ? nullptr : find_own(name);
        if (!own) {
            rest.push_back(a);
            continue;
        }
        if (own->uses && !(row.uses & own->uses))
            return line.name + ": " + name + " does not apply (see --help)";
        std::string value;
        // The name differs from the word only in the "--name=value" form. An empty value after the
        // equals sign is passed on to the option's function, which decides on it.
        if (name != a) {
            if (!own->valued) return name + " takes no value";
            value = a.substr(equals + 1);
        } else if (own->valued) {
            if (i + 1 == args.size()) return a + " needs a value";
            // The next word is the value whatever it starts with, so "-o -" can name standard
            // output; stepping `i` keeps it from being read again as an option or file.
            value = args[++i];
        }
        const std::string error = own->apply(line, value);
        if (!error.empty()) return error;
    }
    args = std::move(rest);
    return {};
}

// The window's own options, which no subcommand takes.
constexpr const char* WINDOW_OPTIONS[] = {"screenshot", "script", "fullscreen", "adapter",  "headless",
                                          "dump",       "scale",  "no-mouse",   "list-midi"};
// The link's and the built-in S612's, for the subcommands that use MIDI.
constexpr const char* MIDI_OPTIONS[] = {"midi",      "no-midi-pacing", "sim-channel", "sim-block",
                                        "sim-delay", "sim-sample",     "sim-fault"};

std::string check_host_options(const SubcommandLine& line, const SubcommandRow& row) {
    // The names in `given` have no dashes, so the tables leave them out and the messages put them
    // back. A window option is refused for every subcommand, a MIDI option only where the row
    // lacks the MIDI bit.
    for (const std::string& given : line.host.given) {
        const auto named = [&](const char* n) { return given == n; };
        if (std::any_of(std::begin(WINDOW_OPTIONS), std::end(WINDOW_OPTIONS), named))
            return line.name + ": --" + given + " is for the window, not a subcommand";
        if (!(row.uses & MIDI) && std::any_of(std::begin(MIDI_OPTIONS), std::end(MIDI_OPTIONS), named))
            return line.name + ": --" + given + " does not apply (see --help)";
    }
    if ((row.uses & MIDI) && line.host.midi.kind == MidiChoice::Kind::None)
        return line.name + ": no MIDI interface (--midi none)";
    return {};
}

std::string check_outputs(const SubcommandLine& line) {
    // take_files must have run, as it sets output_folder and fills `files`. What passes is --to
    // alone, a folder with --to, "-" with --to and one input, or one output file without --to
    // whose extension has a writer. The order picks the message: a folder without --to is told so
    // before the number of inputs is looked at.
    const size_t count = line.files.size();
    if (line.output.empty() && line.to.empty()) return "convert: give either -o OUT or --to 612|syx|wav|aif";
    if (line.output_folder && line.to.empty())
        return "convert: -o " + line.output + " is a folder: give --to too";
    if (line.output == STANDARD_STREAM && line.to.empty()) return "convert: -o - needs --to 612|syx|wav|aif";
    if (!line.output.empty() && !line.output_folder && count != 1) return "convert: -o takes one input";
    if (!line.output.empty() && !line.output_folder && !line.to.empty() && line.output != STANDARD_STREAM)
        return "convert: give either -o OUT or --to 612|syx|wav|aif";
    if (!line.output_folder && line.output != STANDARD_STREAM && !line.output.empty() &&
        !subcommand_writes(upper_extension(line.output).c_str()))
        return "convert: -o " + line.output + ": no writer for '" + upper_extension(line.output) + "' files";
    return {};
}

std::string check_files(const SubcommandLine& line, const SubcommandRow& row) {
    const int count = static_cast<int>(line.files.size());
    // With --series both bounds drop to zero: the pattern names the outputs, so a file beside it
    // is one too many.
    const int least = line.series.empty() ? row.min_files : 0;
    const int most = line.series.empty() ? row.max_files : 0;
    if (count < least) return line.name + ": a file is missing (see --help)";
    if (count > most) return line.name + ": too many files (see --help)";
    if (line.name == "convert") return check_outputs(line);
    return {};
}

// The host path of a file or folder of the command line; "-" stays as it is.
std::string absolute(const std::string& cwd, const std::string& file) {
    if (file == STANDARD_STREAM) return file;
    // An absolute `file` replaces `cwd` in the join. The path is tidied as text alone, with no
    // look at the disk: "../a.wav" in /home/u gives /home/a.wav.
    return (fs::path(cwd) / file).lexically_normal().string();
}

// The files among the host options' leftovers: an unknown option there is an error.
std::string take_files(SubcommandLine& line, const std::string& cwd) {
    for (size_t i = 1; i < line.host.program_args.size(); ++i) {
        const std::string& f = line.host.program_args[i];
        // A lone "-" is no option but the standard stream, hence the test of the length.
        if (f.starts_with("-") && f.size() > 1) return line.name + ": unknown option " + f + " (see --help)";
        line.files.push_back(absolute(cwd, f));
    }
    if (line.output.empty()) return {};
    std::error_code ec;
    // A trailing slash says that a folder is meant even when none exists, so that the next check
    // can report it missing instead of taking the name for a file. The error_code form of
    // is_directory does not throw when the path cannot be examined.
    line.output_folder = line.output != STANDARD_STREAM &&
                         (line.output.ends_with("/") || fs::is_directory(absolute(cwd, line.output), ec));
    if (line.output_folder && !fs::is_directory(absolute(cwd, line.output), ec))
        return "convert: -o " + line.output + ": no such folder";
    line.output = absolute(cwd, line.output);
    return {};
}

// Edits from `a` to `b`: letters put in, taken out, changed or two swapped.
size_t distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. Row and
    // column zero stand for an empty word, reached by i removals or j insertions; the result is
    // the last cell.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two neighbouring letters in the wrong order count as one edit, taken from the cell
            // before both. "sned" is thus 1 away from "send"; by changed letters alone it would be
            // 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

// Keeps the dot and takes the last extension only: "a/Piano.Wav" gives ".WAV". A name without an
// extension gives an empty string. Callers compare and look up formats in this form.
std::string upper_extension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

bool is_subcommand(const std::string& word) {
    return find_subcommand(word) != nullptr;
}

std::string nearest_subcommand(const std::string& word) {
    constexpr size_t NEAR = 2;
    std::string best;
    // Starting one above NEAR lets only distances 0 to 2 win; with none that near the result is an
    // empty string. "fecth" finds "fetch" at distance 1.
    size_t best_distance = NEAR + 1;
    for (const SubcommandRow& row : SUBCOMMANDS) {
        const size_t d = distance(word, row.name);
        if (d < best_distance) {
            best = row.name;
            best_distance = d;
        }
    }
    return best;
}

std::optional<size_t> subcommand_word(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Nothing after "--" is looked at for a subcommand.
        if (a == "--") return std::nullopt;
        if (a.starts_with("--")) {
            // The value of an option must be stepped over, or it could pass for the subcommand: if
            // "rate" takes a value, "--rate 32000 send" gives index 2. The "--rate=32000" form
            // holds its value already and needs no step.
            if (a.find('=') == std::string::npos && option_takes_value(a.substr(2))) ++i;
            continue;
        }
        if (a.starts_with("-") || a.starts_with("/")) continue;
        return i;
    }
    return std::nullopt;
}

// `args` must start with a word that is_subcommand accepts, since the row found for it is used
// without a check. The first error ends the work and is returned in `error`; `line` then holds
// only what was read up to that point.
ParsedSubcommand parse_subcommand(const std::vector<std::string>& args, const std::string& cwd,
                                  std::vector<std::string> environment) {
    ParsedSubcommand parsed;
    SubcommandLine& line = parsed.line;
    line.name = args.at(0);
    const SubcommandRow& row = *find_subcommand(line.name);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    parsed.error = take_own_options(line, row, rest);
    // Help returns before the host options and files are checked, so "send --help" works with no
    // file given.
    if (!parsed.error.empty() || line.help) return parsed;
    ParsedOptions host = parse_options(rest, cwd, std::move(environment));
    if (!host.error.empty()) {
        parsed.error = host.error;
        return parsed;
    }
    line.host = std::move(host.options);
    parsed.error = check_host_options(line, row);
    // This order is needed: take_files reads the words that parse_options left in line.host, and
    // check_files counts the files it gathers and reads its output_folder.
    if (parsed.error.empty()) parsed.error = take_files(line, cwd);
    if (parsed.error.empty()) parsed.error = check_files(line, row);
    return parsed;
}
// The pattern must have passed set_series, for the % and the d are taken as found.
// "disk1-%02d.612" with 7 gives "disk1-07.612" and with 123 "disk1-123.612": the width is a
// minimum and cuts nothing.
std::string series_name(const std::string& pattern, unsigned n) {
    const size_t at = pattern.find('%');
    const size_t d = pattern.find('d', at);
    const std::string width = pattern.substr(at + 1, d - at - 1);
    std::string number = std::to_string(n);
    // stoul throws on an empty string, so a plain "%d" gets width 0 here.
    const size_t wide = width.empty() ? 0 : std::stoul(width);
    // The padding is zeros even when the width has no leading zero: "%2d" with 7 gives "07".
    if (number.size() < wide) number.insert(0, wide - number.size(), '0');
    return pattern.substr(0, at) + number + pattern.substr(d + 1);
}

namespace {

struct UsageLine {
    unsigned uses;  // 0: every subcommand
    const char* text;
};

const UsageLine USAGE_LINES[] = {
    {0, "  -q, --quiet                   no progress and no import report on standard error\n"},
    {CHANNEL, "  --channel 1-9|auto            the S612's channel (default 1; auto scans first)\n"},
    {OUTPUTS,
     "  -o, --output OUT|DIR/|-       the output of the one input, a folder for each, or standard "
     "output\n"},
    {OUTPUTS, "  --to 612|syx|wav|aif          the outputs' format; beside each input without -o\n"},
    {CLOBBER, "  -n, --no-clobber              keep an existing output (told; status 1 at the end)\n"},
    {SERIES,
     "  --series PATTERN              fetch one sample after another into PATTERN's next free "
     "number (disk1-%02d.612), Enter between them, q to stop\n"},
    {JSON, "  --json                        one JSON object a file, snake_case keys\n"},
    {IMPORT,
     "  --start T, --length T         the part of a sound file taken: seconds 1.5, 250ms or frames "
     "48000f\n"},
    {IMPORT, "  --normalize, --gain DB        the taken part's peak to full 12-bit scale; a gain in dB\n"},
    {IMPORT, "  --mix mean|left|right|N       the channels' mean (default), or one channel\n"},
    {MIDI, "  --midi, --no-midi-pacing, --sim-*   as for the window (korvanta --help)\n"},
    {0,
     "  --rate HZ, --memory BYTES, --drive X=DIR, --virtual-time   as for the window\n"
     "  -h, --help                    show this text\n"},
};

}  // namespace

std::string subcommand_usage(const std::string& name) {
    // The name must be that of a row here too, as the pointer is used unchecked.
    const SubcommandRow& row = *find_subcommand(name);
    std::string out = std::string("Usage: korvanta ") + row.name + " [OPTION]... " + row.files + "\n" +
                      row.what + ".\n\nExample: " + row.example + "\n\nOptions, before or after the files:\n";
    // The lines come out in the table's order; "detect", with only the MIDI bit, gets the MIDI
    // line and those marked 0.
    for (const UsageLine& u : USAGE_LINES)
        if (!u.uses || (row.uses & u.uses)) out += u.text;
    out +=
        "\nExit status: 0 done, 1 a transfer or a file failed, 2 bad usage or a link that cannot be opened,\n"
        "130 Ctrl-C, 143 SIGTERM, 129 SIGHUP.\n";
    return out;
}

std::string subcommand_list() {
    std::string out = "Subcommands, with no window (korvanta SUBCOMMAND --help for each):\n";
    for (const SubcommandRow& row : SUBCOMMANDS) {
        std::string left = std::string("  ") + row.name + " " + row.files;
        // What a subcommand does starts at column 40, or two spaces after a longer synopsis. "
        // send FILE" is 11 characters and gets 29 spaces; the max keeps resize from cutting a long
        // one.
        left.resize(std::max<size_t>(left.size() + 2, 40), ' ');
        out += left + row.what + '\n';
    }
    return out;
}

}  // namespace host
