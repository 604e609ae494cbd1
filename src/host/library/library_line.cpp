/*
 * Turns the arguments of korvanta library into a LibraryLine or a one-line error. parse_library
 * lets take_arguments go through the options and folders up to the first error, then fills in the
 * default catalogue, passes the folders through outermost and checks the result. The current
 * folder and the environment come in as arguments; the disk is asked just whether the folders
 * exist. Paths from the command line are made absolute and normal as they are taken, and the later
 * comparisons of paths as text rely on that.
 */
#include "host/library/library_line.h"

#include <algorithm>
#include <filesystem>

namespace host {

namespace {

namespace fs = std::filesystem;

// The first match wins, and a variable set to nothing looks the same as one not set. The = in the
// prefix keeps HOME from matching HOMEPAGE=x.
std::string environment_value(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& e : environment)
        if (e.starts_with(name + "=")) return e.substr(name.size() + 1);
    return {};
}

// $XDG_DATA_HOME/korvanta/library.sqlite, ~/.local/share/korvanta/ without it.
std::string default_db(const std::vector<std::string>& environment) {
    std::string data = environment_value(environment, "XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over as if it were not set, as the XDG convention has it.
    if (data.empty() || !fs::path(data).is_absolute()) {
        const std::string home = environment_value(environment, "HOME");
        // Left empty, it makes check_dirs ask for --db.
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    return (fs::path(data) / "korvanta" / "library.sqlite").string();
}

// Joining an absolute path gives that path alone, so `cwd` counts for relative ones: from /home/u,
// ../x/./a becomes /home/x/a. The normalising works on the text and follows no links.
std::string absolute(const std::string& cwd, const std::string& path) {
    return (fs::path(cwd) / path).lexically_normal().string();
}

// lexically_normal keeps a final slash, so /a/b and /a/b/ would otherwise compare as different
// folders. The root keeps its slash.
std::string without_slash(std::string dir) {
    while (dir.size() > 1 && dir.ends_with("/")) dir.pop_back();
    return dir;
}

// The added slash keeps /a/bc from counting as inside /a/b; the root already ends in one. Both
// paths must be normal and without a final slash.
bool inside(const std::string& path, const std::string& dir) {
    return path == dir || path.starts_with(dir == "/" ? dir : dir + "/");
}

// A folder given twice, or inside another given one, is scanned once.
std::vector<std::string> outermost(std::vector<std::string> dirs) {
    std::sort(dirs.begin(), dirs.end());
    std::vector<std::string> kept;
    for (const std::string& d : dirs)
        if (kept.empty() || !inside(d, kept.back())) kept.push_back(d);
    return kept;
}

// Catalogue is the default and also stands for nothing chosen yet. The same option twice is
// accepted, two different ones are not: --json --json passes, --json --dupes gives the error.
std::string set_show(LibraryLine& line, LibraryLine::Show show, const std::string& option) {
    if (line.show != LibraryLine::Show::Catalogue && line.show != show)
        return "library: give one of --dupes, --find, --json and --sheet (" + option + ")";
    line.show = show;
    return {};
}

// Each option and its value; the folders into `dirs`.
std::string take_arguments(LibraryLine& line, const std::vector<std::string>& args, const std::string& cwd) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued = a == "--find" || a == "--sheet" || a == "--db";
        // Tested first so that args[++i] stays within the list. A value is taken whatever it looks
        // like: --find --json searches for the text --json.
        if (valued && i + 1 == args.size()) return a + " needs a value";
        const std::string value = valued ? args[++i] : std::string();
        std::string error;
        if (a == "-q" || a == "--quiet") {
            line.quiet = true;
        } else if (a == "-h" || a == "--help") {
            line.help = true;
        } else if (a == "--dupes") {
            error = set_show(line, LibraryLine::Show::Dupes, a);
        } else if (a == "--json") {
            error = set_show(line, LibraryLine::Show::Json, a);
        } else if (a == "--find") {
            error = set_show(line, LibraryLine::Show::Find, a);
            // Given twice, the later value replaces the earlier; --sheet and --db do the same.
            line.find = value;
        } else if (a == "--sheet") {
            error = set_show(line, LibraryLine::Show::Sheet, a);
            line.sheet = without_slash(absolute(cwd, value));
        } else if (a == "--db") {
            line.db = absolute(cwd, value);
        } else if (a.starts_with("-") && a.size() > 1) {
            // A lone - is no option and falls through to the folders.
            return "library: unknown option " + a + " (see --help)";
        } else {
            line.dirs.push_back(without_slash(absolute(cwd, a)));
        }
        if (!error.empty()) return error;
    }
    return {};
}

std::string check_dirs(const LibraryLine& line) {
    if (line.dirs.empty()) return "library: a folder is missing (see --help)";
    for (const std::string& d : line.dirs) {
        std::error_code ec;
        if (!fs::is_directory(d, ec)) return "library: " + d + ": not a folder";
    }
    // The scan skips what lies in the sheet's folder, so a folder equal to it or inside it would
    // yield nothing. The other way round is allowed: with folder /s and --sheet /s/out, just
    // /s/out is passed over.
    for (const std::string& d : line.dirs)
        if (!line.sheet.empty() && inside(d, line.sheet))
            return "library: --sheet " + line.sheet + " would hold the folder " + d +
                   "; give a folder of its own";
    if (line.db.empty()) return "library: no HOME or XDG_DATA_HOME for the catalogue; give --db FILE";
    return {};
}

}  // namespace

ParsedLibrary parse_library(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& environment) {
    ParsedLibrary parsed;
    LibraryLine& line = parsed.line;
    parsed.error = take_arguments(line, args, cwd);
    // With --help the rest goes unchecked, so it works without a folder or HOME. An error in the
    // options still comes first: --help --bogus is bad usage.
    if (!parsed.error.empty() || line.help) return parsed;
    if (line.db.empty()) line.db = default_db(environment);
    line.dirs = outermost(line.dirs);
    parsed.error = check_dirs(line);
    return parsed;
}

// The default path and the exit statuses told here are decided in default_db, run_library and
// library_job; a change there has to be repeated in this text.
std::string library_usage() {
    return "Usage: korvanta library DIR... [--dupes | --find TEXT | --json | --sheet OUT/] [-q] [--db FILE]\n"
           "Scan the folders (and the folders in them) for sample files, read each by its content,\n"
           "keep what was found in the catalogue and print it, one line a file.\n\n"
           "Example: korvanta library ~/samples --dupes\n\n"
           "Options, before or after the folders:\n"
           "  --dupes                       the groups of files that hold the same sample\n"
           "  --find TEXT                   the files whose name holds TEXT (any case)\n"
           "  --json                        one object per file, one a line\n"
           "  --sheet OUT/                  a contact sheet in the folder OUT: OUT/index.html\n"
           "  --db FILE                     the catalogue (default $XDG_DATA_HOME/korvanta/library.sqlite,\n"
           "                                ~/.local/share/korvanta/ without it)\n"
           "  -q, --quiet                   no progress on standard error\n"
           "  -h, --help                    show this text\n\n"
           "A second scan reads only the files whose size or time changed, and drops the files that are\n"
           "gone. Exit status: 0 done (unreadable files are listed with their reason), 1 the catalogue\n"
           "or the sheet could not be written, 2 bad usage, 130 stopped by Ctrl-C (the catalogue as it\n"
           "was).\n";
}

}  // namespace host
