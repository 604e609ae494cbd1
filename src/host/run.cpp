/*
 * Takes a run from the command line to an exit status. run() answers the options that only print,
 * then loads the script and opens the MIDI link, so their failures are told before a machine
 * exists. run_machine() builds the machine, gives it an input and, with a window, a display and
 * audio, then calls the program. The program's end, exit or close request comes back as a status,
 * which a failed script or an unwritten end file can replace.
 */
#include "host/run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/cli/subcommand_line.h"
#include "host/links/midi_links.h"
#include "host/links/stream_link.h"
#include "host/options.h"
#include "host/outputs.h"
#include "host/script/end_screen.h"
#include "host/script/headless.h"
#include "host/script/script.h"
#include "host/shell/shell_session.h"
#include "host/signals.h"
#include "host/sound/sound_codecs.h"
#include "pc/sound_service.h"

namespace host {

namespace {

// The window and a script together: both are pumped, the window does the waiting.
class WindowAndScript final : public pc::Input {
  public:
    WindowAndScript(WindowOutput& window, ScriptRunner& script) : window_(window), script_(script) {}
    void pump(pc::Machine& m) override {
        window_.pump(m);
        script_.pump(m);
    }
    // The earlier of the two wins, so that neither has to run late: a window due at 20 ms and a
    // script due at 5 ms give 5 ms.
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override {
        return std::min(window_.next_pump(now), script_.next_pump(now));
    }
    void wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) override {
        window_.wait(clock, deadline, lines);
    }

  private:
    WindowOutput& window_;
    ScriptRunner& script_;
};

// The program's argv: writable strings, as DOS gives them (the program upper-cases them in place).
int run_program(pc::ProgramEntry entry, std::vector<std::string> args) {
    // The pointers reach into `args`, which this function owns and must not resize while the
    // program runs. The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        return entry(static_cast<int>(args.size()), argv.data());
    } catch (const pc::ProgramExit& e) {
        return e.status;
    } catch (const pc::CloseRequest&) {
        return 0;
    }
}

std::optional<ScriptRunner> load_script(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    std::ostringstream source;
    source << in.rdbuf();
    ParsedScript script = parse_script(source.str());
    if (!script.error.empty()) {
        error = path + ": " + script.error;
        return std::nullopt;
    }
    return ScriptRunner(std::move(script.commands));
}

// Locals die in reverse order, so the machine comes first to outlive what refers to it, and
// `line_notes` stands after `window` to silence the line before the window in its callback is
// gone. `midi` belongs to the caller and outlives them all.
int run_machine(const HostOptions& o, std::optional<ScriptRunner>& script, const OpenedLink& midi,
                pc::ProgramEntry entry) {
    pc::Machine machine(o.machine);
    pc::MachineBinding binding(machine);
    const CloseSignals signals(machine);
    EndScreen end_screen(machine, o.screenshot, o.dump);
    machine.set_midi_link(midi.link.get());
    machine.dos().set_exec_handler(shell_exec_handler(machine));
    SoundCodecs codecs;
    machine.sound().set_codecs(&codecs);
    std::unique_ptr<WindowOutput> window;
    // The line tells the window of its changes while the window lives, however the run ends.
    struct LineNotes {
        const OpenedLink& midi;
        ~LineNotes() {
            if (midi.line) midi.line->on_change(nullptr);
        }
    } line_notes{midi};
    std::optional<WindowAndScript> both;
    if (o.headless) {
        // run() refuses --headless without a script, so there is one to point at here.
        machine.set_input(&*script);
    } else {
        window = open_window(machine, o.window);
        // The program's own error window stays as it is; the title says why.
        if (midi.line)
            midi.line->on_change([w = window.get()](bool gone) {
                w->set_title_note(gone ? "the MIDI interface has gone" : "");
            });
        machine.set_display(window.get());
        machine.set_audio(&window->audio());
        if (script) {
            script->set_drop_route(push_window_drop);
            // `both` holds only references, and is declared outside this block because the machine
            // is given its address for the run.
            both.emplace(*window, *script);
            machine.set_input(&*both);
        } else {
            machine.set_input(window.get());
        }
    }
    int status = run_program(entry, o.program_args);
    if (script) {
        // This must come before the status is read: a text wait that the program did not live to
        // satisfy is recorded as a failure only here. A script failure then outranks the program's
        // own status.
        script->program_ended();
        if (script->failure_status() != 0) status = script->failure_status();
    }
    // The files are written even after a failure, but only a 0 gives way: a timed-out wait stays
    // 3, while a good run with an unwritten picture becomes 1.
    if (!end_screen.write() && status == 0) status = EXIT_HOST_FAILURE;
    // The window and the codecs are destroyed before the machine on return, so it has to let go of
    // them first.
    machine.set_input(nullptr);
    machine.set_display(nullptr);
    machine.set_audio(nullptr);
    machine.sound().set_codecs(nullptr);
    return status;
}

}  // namespace

int run(int argc, char** argv, char** envp, pc::ProgramEntry entry) {
    std::vector<std::string> environment;
    for (char** e = envp; e && *e; ++e) environment.emplace_back(*e);
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    const ParsedOptions parsed =
        parse_options(std::vector<std::string>(argv + 1, argv + argc), cwd, environment);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "korvanta: %s\n", parsed.error.c_str());
        return EXIT_BAD_USAGE;
    }
    const HostOptions& o = parsed.options;
    // Help, version and the port list answer before the checks below, so they work beside an
    // incomplete --headless.
    if (o.help) {
        std::fputs((usage() + '\n' + subcommand_list()).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    if (o.list_midi) {
        std::fputs(list_midi_ports().c_str(), stdout);
        return 0;
    }
    if (o.headless && o.script.empty()) {
        std::fputs("korvanta: --headless needs --script FILE (without a window a script gives the input)\n",
                   stderr);
        return EXIT_BAD_USAGE;
    }
    std::optional<ScriptRunner> script;
    if (!o.script.empty()) {
        std::string error;
        script = load_script(o.script, error);
        if (!script) {
            std::fprintf(stderr, "korvanta: %s\n", error.c_str());
            return EXIT_BAD_USAGE;
        }
    }
    // A cable that cannot be plugged in is told before any window opens.
    const OpenedLink midi = open_midi_link(o.midi, o.machine);
    if (!midi.error.empty()) {
        std::fprintf(stderr, "korvanta: %s\n", midi.error.c_str());
        return EXIT_BAD_USAGE;
    }
    tell_opened(midi);
    try {
        return run_machine(o, script, midi, entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvanta: %s\n", e.what());
        return EXIT_HOST_FAILURE;
    }
}

}  // namespace host
