#include "host/shell/shell_session.h"

#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/pty_child.h"
#include "host/shell/text_terminal.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"

namespace host {

namespace {

// On the virtual clock the idle wait sleeps for nothing, so the terminal is waited on this long.
constexpr int VIRTUAL_TURN_MS = 5;
constexpr timespec HUNG_UP_SLEEP = {0, VIRTUAL_TURN_MS * 1'000'000};
// Output taken in one turn at most, so a program that writes without pause cannot starve the PC.
constexpr size_t OUTPUT_PER_TURN = 64 * 1024;
// What libvterm renders; xterm's terminal description fits it best.
constexpr const char* TERMINAL_TYPE = "xterm-256color";

bool asks_for_interpreter(const std::vector<std::string>& args) {
    return args.size() == 2 && strcasecmp(args[0].c_str(), "/c") == 0 &&
           strcasecmp(args[1].c_str(), "command.com") == 0;
}

std::vector<std::string> child_argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    if (!asks_for_interpreter(args)) argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The host's environment with the terminal's own facts in place of any it had.
std::vector<std::string> child_environment(const std::vector<std::string>& host) {
    std::vector<std::string> env;
    for (const std::string& e : host) {
        const std::string name = e.substr(0, e.find('='));
        if (name != "TERM" && name != "LINES" && name != "COLUMNS") env.push_back(e);
    }
    env.push_back(std::string("TERM=") + TERMINAL_TYPE);
    env.push_back("LINES=" + std::to_string(pc::TEXT_ROWS));
    env.push_back("COLUMNS=" + std::to_string(pc::TEXT_COLUMNS));
    return env;
}

// The host folder of the current drive's current directory; empty when it is gone.
std::string host_directory(pc::DosDrives& drives) {
    std::vector<std::string> dirs;
    const std::string path = drives.directory(drives.current());
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('\\', start), path.size());
        dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const std::optional<std::filesystem::path> folder = drives.folder(drives.current(), dirs);
    return folder ? folder->string() : "";
}

// Writes what the terminal takes now: a child that reads nothing loses keys, as a full keyboard
// buffer does, and never stalls the PC.
void write_now(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Feeds what output waits, after up to `wait_ms` for some; true when something came.
bool take_output(int fd, TextTerminal& terminal, int wait_ms) {
    pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready > 0 && !(p.revents & POLLIN)) nanosleep(&HUNG_UP_SLEEP, nullptr);  // hung up: it is ending
    if (ready <= 0 || !(p.revents & POLLIN)) return false;
    char buffer[4096];
    size_t taken = 0;
    while (taken < OUTPUT_PER_TURN) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        terminal.feed(std::string_view(buffer, static_cast<size_t>(n)));
        taken += static_cast<size_t>(n);
    }
    return taken > 0;
}

// While the child runs its terminal wakes the machine's idle waits, as the X connection does.
struct TerminalLine {
    TerminalLine(pc::Machine& machine, int fd) : machine_(machine) { machine_.set_terminal_line(fd); }
    ~TerminalLine() { machine_.set_terminal_line(-1); }
    TerminalLine(const TerminalLine&) = delete;
    TerminalLine& operator=(const TerminalLine&) = delete;
    pc::Machine& machine_;
};

int run_session(pc::Machine& machine, PtyChild& child) {
    // A child runs with interrupts on, whatever the flag was at the call; the return from DOS puts
    // the caller's flag back.
    const pc::InterruptsOn interrupts(machine);
    TextTerminal terminal(pc::TEXT_ROWS, pc::TEXT_COLUMNS,
                          [&child](std::string_view bytes) { write_now(child.terminal(), bytes); });
    terminal.take_screen(machine);
    terminal.show(machine);
    const TerminalLine line(machine, child.terminal());
    const int wait_ms = machine.clock().is_virtual() ? VIRTUAL_TURN_MS : 0;
    for (;;) {
        machine.idle();
        while (!machine.keyboard().empty()) terminal.key(machine.keyboard().take());
        if (const std::optional<int> status = child.exit_status()) return *status;
        if (take_output(child.terminal(), terminal, wait_ms)) terminal.show(machine);
    }
}

}  // namespace

pc::DosExecHandler shell_exec_handler(pc::Machine& machine) {
    return [&machine](const std::string& program, const std::vector<std::string>& args) {
        const std::vector<std::string>& env = machine.config().environment;
        const std::optional<std::string> path = find_program(program, env);
        if (!path) return -1;
        PtyChild child({*path, child_argv(program, args), child_environment(env),
                        host_directory(machine.dos().drives()), pc::TEXT_ROWS, pc::TEXT_COLUMNS});
        if (!child.started()) return -1;
        return run_session(machine, child);
    };
}

}  // namespace host
