#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "frame/entry.h"
#include "host/cli/subcommands.h"
#include "host/library/library.h"
#include "host/run.h"

namespace {

// A standard stream the caller closed gets the null device, so that no file this process opens
// takes its number and receives what is written to the stream.
void standard_streams_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

int saved_argc;
char** saved_argv;

int window() {
    return host::run(saved_argc, saved_argv, environ, korvanta_main);
}

}  // namespace

int main(int argc, char** argv) {
    standard_streams_open();
    // A write past the file-size limit then fails with EFBIG, a full disk to the program, instead
    // of killing it with its temporary file left behind; the window's run and a subcommand alike.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of the standard output or error that goes away (`| head -1`) must not end a
    // transfer in the middle of a message or leave a save's temporary file: the write fails, the
    // work goes on.
    std::signal(SIGPIPE, SIG_IGN);
    saved_argc = argc;
    saved_argv = argv;
    // A library opened at its first call that is missing (a broken installation) is told, not a
    // crash.
    try {
        if (host::is_library_line({argv + 1, argv + argc}))
            return host::run_library({argv + 1, argv + argc}, environ);
        return host::run_command_line(std::vector<std::string>(argv + 1, argv + argc), environ, window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvanta: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
