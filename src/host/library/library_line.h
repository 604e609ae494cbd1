// The command line of korvanta library: the folders to scan and what to show of them.
#pragma once

#include <string>
#include <vector>

namespace host {

struct LibraryLine {
    enum class Show { Catalogue, Dupes, Find, Json, Sheet };
    std::vector<std::string> dirs;  // absolute, none inside another
    Show show = Show::Catalogue;
    std::string find;   // --find: the text names are searched for
    std::string sheet;  // --sheet: the contact sheet's folder, absolute
    std::string db;     // the catalogue file, absolute
    bool quiet = false;
    bool help = false;
};

struct ParsedLibrary {
    LibraryLine line;
    std::string error;  // one line; empty when the command line is good
};

// `args` after the word "library"; `environment` as NAME=value lines.
ParsedLibrary parse_library(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& environment);
std::string library_usage();

}  // namespace host
