#include <unistd.h>

#include <csignal>

#include "frame/entry.h"
#include "host/cli/subcommand_line.h"
#include "host/cli/subcommands.h"
#include "host/library/library.h"
#include "host/run.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG, a full disk to the program, instead
    // of killing it with its temporary file left behind; the window's run and a subcommand alike.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && std::string(argv[1]) == "library")
        return host::run_library({argv + 1, argv + argc}, environ);
    if (argc > 1 && host::is_subcommand(argv[1]))
        return host::run_subcommand(std::vector<std::string>(argv + 1, argv + argc), environ);
    return host::run(argc, argv, environ, korvanta_main);
}
