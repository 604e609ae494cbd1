// korvanta library: the sample files under folders, catalogued, their duplicates across formats,
// and a contact sheet.
#pragma once

#include <string>
#include <vector>

namespace host {

// True when the command line (without the program's name) is korvanta library's, its word
// wherever the subcommands' word may stand.
bool is_library_line(const std::vector<std::string>& args);
// `args` without the program's name; `envp` is the host's environment, null-ended.
int run_library(const std::vector<std::string>& args, char** envp);

}  // namespace host
