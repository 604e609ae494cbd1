// The host's whole run: options, machine, window or headless script, the program, the files
// written at the end, the exit status.
#pragma once

#include "pc/lib/program.h"

namespace host {

constexpr int EXIT_BAD_USAGE = 2;

// `envp` is the host's environment, null-ended.
int run(int argc, char** argv, char** envp, pc::ProgramEntry entry);

}  // namespace host
