#include <unistd.h>

#include "frame/entry.h"
#include "host/run.h"
#include "host/subcommand_line.h"
#include "host/subcommands.h"

int main(int argc, char** argv) {
    if (argc > 1 && host::is_subcommand(argv[1]))
        return host::run_subcommand(std::vector<std::string>(argv + 1, argv + argc), environ);
    return host::run(argc, argv, environ, korvanta_main);
}
