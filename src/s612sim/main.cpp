// s612sim: the simulated S612 on a pseudo-terminal of its own, for a program on the other side.
// It prints the terminal's path on one line and serves until it is killed: a client that hangs up
// can be followed by another on the same path. With --once it ends when the first one hangs up.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/links/pty.h"
#include "host/options.h"
#include "pc/clock.h"
#include "s612sim/s612_sim.h"

namespace {

constexpr int EXIT_BAD_USAGE = 2;

// A non-empty `error` outranks the flags: main() looks at it first, then at `help`, then at
// `version`.
struct Command {
    bool pty = false;
    bool once = false;
    bool help = false;
    bool version = false;
    s612sim::SimOptions sim;
    std::string error;
};

Command parse(const std::vector<std::string>& args) {
    Command c;
    for (size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        const std::string& arg = args[i];
        const size_t equals = arg.find('=');
        // Without an equals sign `equals` is npos and substr takes the whole argument, so one
        // lookup serves both `--sim-block=64` and `--sim-block 64`.
        const std::string name = arg.substr(0, equals);
        const s612sim::SimOption* option =
            name.starts_with("--") ? s612sim::find_sim_option(name.substr(2)) : nullptr;
        if (arg == "--pty") {
            c.pty = true;
        } else if (arg == "--once") {
            c.once = true;
        } else if (arg == "--help") {
            c.help = true;
        } else if (arg == "--version") {
            c.version = true;
        } else if (option && equals != std::string::npos) {
            c.error = option->apply(c.sim, arg.substr(equals + 1));
        } else if (option && i + 1 < args.size()) {
            // The increment consumes the value, so the loop does not read it as an argument of its
            // own. Whatever follows is taken, even if it begins with dashes.
            c.error = option->apply(c.sim, args[++i]);
        } else {
            c.error = option ? arg + " needs " + option->value : "unknown argument " + arg + " (see --help)";
        }
    }
    if (c.error.empty() && !c.pty && !c.help && !c.version) c.error = "--pty is needed";
    return c;
}

std::string usage() {
    std::string out =
        "Usage: s612sim --pty [--once] [OPTION]...\n"
        "Serves a simulated S612 on a new pseudo-terminal, printing its path, until killed.\n\n"
        "  --once                ends when the first program on the line hangs up\n"
        "  --help, --version     show this text, or the version, and exit\n";
    for (const s612sim::SimOption* o : s612sim::SIM_OPTIONS) {
        std::string left = std::string("  --") + o->name + " " + o->value;
        // At least two spaces, and 24 columns where that is wider: `  --sim-delay MS` is 16
        // characters and is padded to 24, while the long list of faults just gets its two spaces.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        out += left + o->help + '\n';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const Command c = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!c.error.empty()) {
        std::fprintf(stderr, "s612sim: %s\n", c.error.c_str());
        return EXIT_BAD_USAGE;
    }
    if (c.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (c.version) {
        std::fputs(host::version_text("s612sim").c_str(), stdout);
        return 0;
    }
    std::string error;
    std::unique_ptr<s612sim::S612Sim> sim = s612sim::make_sim(c.sim, error);
    // Tried only once the simulator exists, so `error` holds the message of the step that failed.
    std::optional<host::Pty> pty = sim ? host::open_pty(error) : std::nullopt;
    if (!pty) {
        std::fprintf(stderr, "s612sim: %s\n", error.c_str());
        return EXIT_BAD_USAGE;
    }
    std::printf("%s\n", pty->slave_path.c_str());
    // Stdout into a pipe is fully buffered and the loop below may never end; without the flush a
    // waiting program would not get the path.
    std::fflush(stdout);
    pc::RealClock clock;
    do {
        host::serve_peer(pty->master, *sim, c.sim.pacing ? s612sim::WIRE_BYTE_TIME : 0, clock);
        // Drops a half-heard message and unsent replies before the next client, which still finds
        // any dump the last one stored.
        sim->hang_up();
    } while (!c.once);
    return 0;
}
