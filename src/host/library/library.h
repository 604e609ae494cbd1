// korvanta library: the sample files under folders, catalogued, their duplicates across formats,
// and a contact sheet.
#pragma once

#include <string>
#include <vector>

namespace host {

// `args` from the word "library" on; `envp` is the host's environment, null-ended.
int run_library(const std::vector<std::string>& args, char** envp);

}  // namespace host
