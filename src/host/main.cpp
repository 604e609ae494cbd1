#include <unistd.h>

#include <csignal>

#include "frame/entry.h"
#include "host/cli/subcommands.h"
#include "host/run.h"

namespace {

int saved_argc;
char** saved_argv;

int window() {
    return host::run(saved_argc, saved_argv, environ, korvanta_main);
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG, a full disk to the program, instead
    // of killing it with its temporary file left behind; the window's run and a subcommand alike.
    std::signal(SIGXFSZ, SIG_IGN);
    saved_argc = argc;
    saved_argv = argv;
    return host::run_command_line(std::vector<std::string>(argv + 1, argv + argc), environ, window);
}
