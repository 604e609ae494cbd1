// korvanta send|fetch|convert|info|detect: the program's own readers, writers and transfers run on
// a headless emulated PC, with no window and no display. Results go to standard output, progress
// and errors ("korvanta: FILE: reason") to standard error.
#pragma once

#include <string>
#include <vector>

namespace host {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_STOPPED = 130;

// `args` from the subcommand's name on; `envp` is the host's environment, null-ended.
int run_subcommand(const std::vector<std::string>& args, char** envp);
// The whole command line (without the program's name): a subcommand, options before it or not,
// or `window()` when there is no subcommand word; an unknown word is bad usage.
int run_command_line(const std::vector<std::string>& args, char** envp, int (*window)());

}  // namespace host
