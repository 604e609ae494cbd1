/*
 * Drives the program through its DOS shell command and checks that a real Unix shell runs on the
 * emulated text screen and that the program comes back unchanged. A test queues steps on a
 * scripted person, then calls the program's main function; the machine pumps the person, who reads
 * the screen, presses keys and, after the last step, asks for the window to close, which ends the
 * run. So steps must be queued before the run, and whatever they capture by reference must outlive
 * it. Calls to start a program go through a recorder to the real handler. The last test does the
 * same from outside, with the built binary and a script.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/load_format.h"
#include "frame/entry.h"
#include "frame/program_state.h"
#include "host/bios_keys.h"
#include "host/script/screen_reader.h"
#include "host/shell/shell_session.h"
#include "midi/midi_channel.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/dos.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// BIOS key codes: the high byte is the scan code and the low byte the character, so Enter is scan
// 0x1C with character 0x0D. Alt-F has no character, hence its zero low byte.
constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t CTRL_C = 0x2E03;
constexpr uint16_t CTRL_D = 0x2004;
constexpr uint16_t ALT_F = 0x2100;
constexpr std::string_view SHELL_LINE = "Shelling to DOS - Type \"exit\" to return to program.";
constexpr pc::Nanoseconds LOOK_AGAIN = 10 * pc::NS_PER_MS;
constexpr pc::Nanoseconds REACTION = 50 * pc::NS_PER_MS;
// Counted on the machine's clock from the last step that acted, so each step gets its own 10 s.
constexpr pc::Nanoseconds PATIENCE = 10'000 * pc::NS_PER_MS;

using Check = std::function<bool(pc::Machine&)>;
using Act = std::function<void(pc::Machine&)>;

struct Step {
    std::string what;
    Check ready;
    Act act;
};

// A person at the machine: each step waits, on the machine's clock, until what it needs is shown,
// and acts a moment later, as a person reacts (a dialog drops keys that come before it waits for
// them). Once the steps are done, or one has waited in vain, the window is closed.
class Person final : public pc::Input {
  public:
    // Without an act the step is a pure wait: it only holds back the steps behind it until its
    // check is met.
    void then(
        std::string what, Check ready, Act act = [](pc::Machine&) {}) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    // Waits for an empty keyboard buffer first, so a key is never sent while an earlier one is
    // still unread.
    void press(uint16_t code) {
        then("key taken", keys_taken(), [code](pc::Machine& m) { m.keyboard().press(code); });
    }
    // Queues one step per character. Each character must have a BIOS code, since the lookup's
    // result is used without a test; a carriage return is sent as Enter.
    void type(const std::string& text) {
        for (char ch : text)
            press(ch == '\r' ? ENTER : *host::bios_code_for_character(static_cast<uint8_t>(ch)));
    }
    static Check keys_taken() {
        return [](pc::Machine& m) { return m.keyboard().empty(); };
    }
    static Check shows(std::string_view text) {
        // The text is copied into the check, which runs long after the caller's view may have
        // gone.
        return [text = std::string(text)](pc::Machine& m) { return host::ScreenReader(m).contains(text); };
    }

    // Handles at most one step per call. Looking every 10 ms, a step first seen ready at 100 ms
    // acts at the first look from 150 ms on; the next step is examined at the following look.
    void pump(pc::Machine& m) override {
        const pc::Nanoseconds now = m.clock().now();
        next_look_ = now + LOOK_AGAIN;
        // Readiness is remembered from the first time it is seen; the check is not asked again
        // during the reaction time, so a condition that passes quickly still counts.
        if (next_ < steps_.size() && !ready_since_ && steps_[next_].ready(m)) ready_since_ = now;
        if (ready_since_ && now >= *ready_since_ + REACTION) {
            steps_[next_++].act(m);
            ready_since_.reset();
            // Restarts the patience for the next step; without it a long chain of quick steps
            // would run out of time together.
            since_ = now;
        }
        // The screen must be saved before the close is requested, because the program's shutdown
        // may change it.
        if (next_ < steps_.size() && now - since_ > PATIENCE) screen_ = host::ScreenReader(m).dump();
        // After the last step this holds in the same call as its act, so the window closes at
        // once, with whatever is then running in the shell.
        if (next_ == steps_.size() || now - since_ > PATIENCE) {
            next_look_ = UINT64_MAX;
            m.request_close();
        }
    }
    // Never answers with a time already past; after the close the answer is the largest time there
    // is.
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override { return std::max(now, next_look_); }
    // The step that waited in vain and the screen it saw; empty when all were done.
    std::string stuck() const { return next_ < steps_.size() ? steps_[next_].what + "\n" + screen_ : ""; }

  private:
    std::vector<Step> steps_;
    // The step being waited for; equal to the number of steps once all are done, which is how
    // stuck() tells success.
    size_t next_ = 0;
    pc::Nanoseconds since_ = 0;  // when the last step acted
    // Empty while the current step's check has not yet been met.
    std::optional<pc::Nanoseconds> ready_since_;
    pc::Nanoseconds next_look_ = 0;
    std::string screen_;
};

// Two drives on a fresh folder; the program starts in C:\WORK and goes to D:\SAMPLES, as S612 says.
struct Desk {
    // The folder is declared before the machine because config() builds its drives in it. The exec
    // handler holds this object's address, so a Desk must stay where it was made.
    explicit Desk(const std::string& comspec, const std::string& path = "/usr/bin:/bin")
        : folder(test::make_temp_dir("korvanta-shell")), machine(config(comspec, path)) {
        machine.set_input(&person);
        // Notes each call as one line before passing it on: program "/bin/sh" with "/c" and
        // "command.com" becomes "/bin/sh /c command.com". A call is therefore listed even when the
        // start fails.
        machine.dos().set_exec_handler(
            [this](const std::string& program, const std::vector<std::string>& args) {
                std::string call = program;
                for (const std::string& a : args) call += " " + a;
                calls.push_back(call);
                return shell(program, args);
            });
    }
    ~Desk() {
        // Members go in reverse order, the person before the machine, so the machine must let go
        // of the person first.
        machine.set_input(nullptr);
        fs::remove_all(folder);
    }
    // Runs while the members are still being initialised: only the folder exists yet, so nothing
    // else of the Desk may be used here.
    pc::MachineConfig config(const std::string& comspec, const std::string& path) {
        fs::create_directories(folder + "/c/WORK");
        fs::create_directories(folder + "/d/SAMPLES");
        pc::MachineConfig c;
        c.virtual_time = true;
        c.drives = {{'C', folder + "/c"}, {'D', folder + "/d"}};
        c.host_cwd = folder + "/c/WORK";
        c.environment = {"S612=D:\\SAMPLES", "COMSPEC=" + comspec, "PATH=" + path};
        return c;
    }
    // Past the title, at the main loop with the whole screen drawn.
    void start() {
        person.then("title", Person::shows("Korvanta, V 2.00"),
                    [](pc::Machine& m) { m.keyboard().press(ENTER); });
        // Enter leaving the buffer does not mean the title is off the screen, so both are awaited
        // before any step of the test itself.
        person.then("title gone", [](pc::Machine& m) {
            return !host::ScreenReader(m).contains("Korvanta, V 2.00") && m.keyboard().empty();
        });
    }
    // The argument list is built from a writable string and ends in a null pointer, as main
    // expects. With no steps queued, the person would close the window at the first pump.
    int run() {
        std::vector<std::string> storage{"KORVANTA"};
        std::vector<char*> argv{storage[0].data(), nullptr};
        return korvanta_main(1, argv.data());
    }

    std::string folder;
    pc::Machine machine;
    // Declared after the machine it refers to, so it is made later and destroyed earlier.
    pc::MachineBinding binding{machine};
    Person person;
    pc::DosExecHandler shell = host::shell_exec_handler(machine);
    std::vector<std::string> calls;
};

// What the shell must leave as it found it.
struct Kept {
    std::vector<uint8_t> sample;
    std::vector<uint8_t> header;
    uint8_t channel;
    LoadFormat format;
    int32_t zoom;
    uint8_t drive;
    std::string directory;
    bool operator==(const Kept&) const = default;
};

// GoogleTest calls this when a comparison fails. The sample is shown as a sum to keep the message
// short. It reads header byte 3, so it suits a Kept filled by kept(), not a default one.
void PrintTo(const Kept& k, std::ostream* os) {
    *os << "{drive " << int(k.drive) << " \\" << k.directory << ", channel " << int(k.channel) << ", format "
        << k.format << ", zoom " << k.zoom << ", header byte 3 " << int(k.header[3]) << ", sample sum "
        << std::accumulate(k.sample.begin(), k.sample.end(), 0L) << "}";
}

// Copies everything, so later changes to the program's globals show up as differences. The values
// must follow the order of the fields in Kept. It may be called only while the program runs: the
// sample store's pointer is null after shutdown.
Kept kept(pc::Machine& m) {
    const uint8_t* h = program_state.sample_header.bytes;
    return {std::vector<uint8_t>(sample_store, sample_store + SAMPLE_STORE_BYTES),
            std::vector<uint8_t>(h, h + SAMPLE_HEADER_BYTES),
            midi_channel,
            load_format,
            view_zoom,
            m.dos().drives().current(),
            m.dos().drives().directory(m.dos().drives().current())};
}

// A sample and settings of its own, drawn as a load and the commands draw them.
void set_up_work(pc::Machine&) {
    // A ramp that wraps within 12 bits: index 110 gives 4070, index 111 gives 4107, which wraps to
    // 11. Lost or shifted samples are thus easily noticed.
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, static_cast<uint16_t>(i * 37 % 0x1000));
    program_state.sample_header.bytes[3] = 0x5A;
    midi_channel = 6;
    view_zoom = 4;
    select_load_format();
    // Drawn last, after the sample and the zoom are in place, so that the picture taken next
    // belongs to them.
    waveform_draw();
}

std::vector<uint32_t> picture(pc::Machine& m) {
    return m.render(false).pixels;
}

// The program's open files, as the system lists them.
std::vector<std::string> open_files() {
    // Each entry is the descriptor's number and its target, so a file reopened under another
    // number also counts as a change.
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd"))
        files.push_back(e.path().filename().string() + " " + fs::read_symlink(e.path()).string());
    // The directory is listed in no fixed order; sorting makes two lists comparable.
    std::sort(files.begin(), files.end());
    // Listing the folder opens a descriptor of its own, which points into /proc; it is dropped so
    // that it never counts as the program's.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.find("/proc/") != std::string::npos; }),
                files.end());
    return files;
}

// True when the program has no child at all, running or ended and not yet waited for.
bool no_children() {
    // With WNOHANG, 0 means a child still runs and a positive answer is one that had ended; only
    // -1 with ECHILD means there is none. errno is meaningful only after the -1, so the order of
    // the two tests matters.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// True once process `pid`, not ours, has ended (gone, or ended and not yet waited for by its
// new parent); false when it still runs after `limit`.
bool ends(pid_t pid, std::chrono::milliseconds limit) {
    // The process is not our child, so waitpid cannot be used; its state is read from /proc
    // instead.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // Real time, not the machine's clock: a limit of 200 ms gives 20 looks, 10 ms apart.
    for (auto waited = 0ms; waited < limit; waited += 10ms) {
        const std::string facts = test::read_file(stat);
        // The line reads like "1234 (sh) Z 1": the state stands two places after the bracket that
        // closes the name. The last bracket is sought because a name may hold brackets itself.
        const size_t name_end = facts.rfind(')');
        if (facts.empty() || (name_end != std::string::npos && facts.substr(name_end + 2, 1) == "Z"))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

struct ShellCase {
    const char* what;
    std::vector<uint16_t> keys_before;  // before Ctrl-D
    // Typed into the shell, so the carriage return in it is the Enter that runs it.
    const char* ending;                 // what ends the shell
};

TEST(DosShell, RunsAnInteractiveShellOnTheTextScreenAndComesBackToTheSameProgram) {
    const ShellCase cases[] = {
        {"from the main loop", {}, "exit\r"},
        {"with the Files pull-down open", {ALT_F}, "exit\r"},
        {"the shell killed", {}, "kill -KILL $$\r"},
    };
    for (const ShellCase& c : cases) {
        Desk desk("/bin/sh");
        // The shell reports its directory with links resolved, so the expected path is resolved
        // too.
        const std::string samples = fs::canonical(desk.folder + "/d/SAMPLES").string();
        // Filled and compared by steps during the run, which capture them by reference; they must
        // stay in scope until run() returns.
        Kept before;
        std::vector<uint32_t> screen_before;
        std::vector<std::string> files_before;
        desk.start();
        // Taken before the pull-down opens, so in that case the later comparison also demands that
        // the menu is gone after the shell.
        desk.person.then("set up", Person::keys_taken(), [&](pc::Machine& m) {
            set_up_work(m);
            before = kept(m);
            screen_before = picture(m);
            files_before = open_files();
        });
        for (uint16_t key : c.keys_before) desk.person.press(key);
        if (!c.keys_before.empty()) desk.person.then("pull-down", Person::shows("Dos Shell"));
        desk.person.press(CTRL_D);
        desk.person.then("shell line", Person::shows(SHELL_LINE), [&](pc::Machine& m) {
            EXPECT_EQ(host::ScreenReader(m).text(2).substr(0, SHELL_LINE.size()), SHELL_LINE) << c.what;
            EXPECT_EQ(m.bios_video().mode(), pc::MODE_COLOUR_TEXT) << c.what;
            EXPECT_TRUE(m.bios_video().hardware_cursor().visible()) << c.what;
            // A high start value: by the time the shell has answered, the count must have fallen
            // below it.
            program_state.timer_countdown = 1000;
            // As a nested DOS interpreter would: drive and directory change under the program.
            m.dos().drives().select(2);
        });
        // The sum keeps the typed line apart from its output: "ran42" never appears in what is
        // typed, so seeing it proves that the shell ran the command.
        desk.person.type("pwd; echo ran$((6*7))\r");
        desk.person.then("shell output", Person::shows("ran42"), [&](pc::Machine& m) {
            const host::ScreenReader screen(m);
            EXPECT_TRUE(screen.contains(samples)) << c.what << ": it starts in the current directory";
            EXPECT_LT(program_state.timer_countdown, 1000) << c.what << ": the timer hook ticks on";
        });
        desk.person.type("cd /\r");
        desk.person.type(c.ending);
        // Compared pixel for pixel. If the picture never matches, the step runs out of patience
        // and stuck() reports it with the screen.
        desk.person.then(
            "screen rebuilt", [&](pc::Machine& m) { return picture(m) == screen_before; },
            [&](pc::Machine& m) {
                EXPECT_EQ(kept(m), before) << c.what;
                EXPECT_EQ(open_files(), files_before) << c.what << ": the terminal is closed";
                EXPECT_TRUE(no_children()) << c.what << ": the shell was waited for";
            });
        EXPECT_EQ(desk.run(), 0) << c.what;
        // Expectations inside a step are not reached when an earlier step is stuck, so this line
        // is what makes skipped checks fail the test.
        EXPECT_EQ(desk.person.stuck(), "") << c.what;
        // Exactly one call, also when the shell was killed: a shell that started and ended badly
        // must not bring on the attempt with command.com.
        EXPECT_EQ(desk.calls, std::vector<std::string>{"/bin/sh /c command.com"}) << c.what;
    }
}

struct MissingCase {
    const char* what;
    bool command_com_on_path;
};

TEST(DosShell, WithoutItsInterpreterTriesCommandComOnThePathThenRebuildsTheScreen) {
    const MissingCase cases[] = {
        {"nothing to start", false},
        {"command.com on the path", true},
    };
    for (const MissingCase& c : cases) {
        const std::string bin = test::make_temp_dir("korvanta-shell-bin");
        if (c.command_com_on_path) {
            // The temporary stream closes at the end of the statement, so the script is complete
            // on disk before it is made executable and run.
            std::ofstream(bin + "/command.com")
                << "#!/bin/sh\necho \"started with [$*]\" > " << bin << "/ran\n";
            chmod((bin + "/command.com").c_str(), 0755);
        }
        // The path holds only this folder, so no other command.com can be found.
        Desk desk(bin + "/no-such-shell", bin);
        std::vector<uint32_t> screen_before;
        desk.start();
        desk.person.then("before", Person::keys_taken(), [&](pc::Machine& m) { screen_before = picture(m); });
        desk.person.press(CTRL_D);
        // The screen already matches before the shell is tried, so the picture alone would be met
        // at once; a recorded call shows that the attempt was made.
        desk.person.then("screen rebuilt", [&](pc::Machine& m) {
            return m.keyboard().empty() && !desk.calls.empty() && picture(m) == screen_before;
        });
        EXPECT_EQ(desk.run(), 0) << c.what;
        EXPECT_EQ(desk.person.stuck(), "") << c.what;
        // Both attempts are recorded in both cases, since a call is noted before its outcome is
        // known.
        const std::vector<std::string> calls = {bin + "/no-such-shell /c command.com",
                                                "command.com /c command.com"};
        EXPECT_EQ(desk.calls, calls) << c.what;
        // The brackets are empty because the script receives no arguments, although the DOS call
        // carried "/c command.com". When nothing could start, there is no file and the text read
        // is empty.
        EXPECT_EQ(test::read_file(bin + "/ran"), c.command_com_on_path ? "started with []\n" : "") << c.what;
        fs::remove_all(bin);
    }
}

// A full-screen program on the shell's terminal: it sees an 80 x 25 terminal libvterm can play,
// draws on the alternate screen in the colours it asks for, scrolls, and gives the shell's screen
// back when it quits.
TEST(DosShell, AFullScreenProgramDrawsOnTheTextScreenAndQuitsByKey) {
    ASSERT_TRUE(test::on_path("less"));
    Desk desk("/bin/sh");
    {
        // The block closes the file before the program starts. Sixty lines are more than two pages
        // of 24, so paging forward leaves less with text still to show.
        std::ofstream notes(desk.folder + "/d/SAMPLES/notes.txt");
        for (int i = 1; i <= 60; ++i) notes << "note " << i << "\n";
    }
    // Rows count from 0. The text is captured by value because the check outlives this call.
    const auto row_starts = [](int row, std::string text) {
        return [row, text](pc::Machine& m) { return host::ScreenReader(m).text(row).starts_with(text); };
    };
    desk.start();
    desk.person.press(CTRL_D);
    desk.person.then("shell line", Person::shows(SHELL_LINE));
    desk.person.type("echo \"[$TERM] [$(stty size)]\"\r");
    desk.person.then("terminal", Person::shows("[xterm-256color] [25 80]"));
    desk.person.type("less notes.txt\r");
    // Waits for the last text row, 23, so that the whole page is drawn before the top is examined.
    desk.person.then("first page", row_starts(23, "note 24"), [](pc::Machine& m) {
        const host::ScreenReader screen(m);
        EXPECT_TRUE(screen.text(0).starts_with("note 1 "));
        EXPECT_FALSE(screen.contains("xterm-256color")) << "the shell's screen is put aside";
        // The file's name at the foot in standout: black on grey.
        EXPECT_TRUE(screen.text(24).starts_with("notes.txt"));
        // Each cell is a character byte and then a colour byte: row 24, column 0 starts at 24 * 80
        // * 2 = 3840, so its colour is at 3841.
        EXPECT_EQ(m.cga_memory().read((24 * 80) * 2 + 1), 0x70);
    });
    desk.person.press(0x3920);  // a page on
    // The first page showed notes 1 to 24, so the next begins with 25; one line back then shows 24
    // to 47.
    desk.person.then("second page", row_starts(0, "note 25"));
    desk.person.type("k");  // a line back: the screen scrolls down
    desk.person.then("a line back", row_starts(0, "note 24"), [](pc::Machine& m) {
        EXPECT_TRUE(host::ScreenReader(m).text(23).starts_with("note 47"));
    });
    desk.person.type("q");
    // The earlier output can show again only if the shell's screen was kept while less drew on the
    // other one.
    desk.person.then("shell back", Person::shows("[xterm-256color] [25 80]"), [](pc::Machine& m) {
        EXPECT_FALSE(host::ScreenReader(m).contains("note 24"));
        EXPECT_TRUE(m.bios_video().hardware_cursor().visible());
    });
    desk.person.type("exit\r");
    desk.person.then("screen rebuilt", Person::shows("Zoom"));
    EXPECT_EQ(desk.run(), 0);
    EXPECT_EQ(desk.person.stuck(), "");
}

TEST(DosShell, CtrlCInterruptsTheShellsChildAndAWindowCloseHangsTheShellUp) {
    Desk desk("/bin/sh");
    desk.start();
    desk.person.press(CTRL_D);
    desk.person.then("shell line", Person::shows(SHELL_LINE));
    desk.person.type("echo $$ > pid; sleep 60\r");
    // The sleep prints nothing, so the file tells when the line runs. It is tested for content
    // because the shell creates it before writing to it.
    desk.person.then("sleeping",
                     [&](pc::Machine&) { return !test::read_file(desk.folder + "/d/SAMPLES/pid").empty(); });
    desk.person.press(CTRL_C);
    // The shell reads this line only once the sleep is gone, so the answer proves the interrupt
    // reached the child and spared the shell.
    desk.person.type("echo awake$((1+1))\r");
    desk.person.then("awake", Person::shows("awake2"));
    // The single quotes leave $$ to the inner shell, and exec keeps its process number, so the
    // file names the sleep itself.
    desk.person.type("sh -c 'echo $$ > job; exec sleep 60'\r");
    desk.person.then("job running",
                     [&](pc::Machine&) { return !test::read_file(desk.folder + "/d/SAMPLES/job").empty(); });
    // The last step only waits, so the window closes while the shell and its job are both still
    // running.
    EXPECT_EQ(desk.run(), 0);
    EXPECT_EQ(desk.person.stuck(), "");
    EXPECT_EQ(desk.machine.bios_video().mode(), pc::MODE_COLOUR_TEXT) << "shut down as usual";
    EXPECT_EQ(sample_store, nullptr) << "shut down as usual";
    const pid_t shell = std::stoi(test::read_file(desk.folder + "/d/SAMPLES/pid"));
    // Signal 0 sends nothing and only asks whether the process exists. One that ended but was not
    // waited for would still exist, so ESRCH shows it was reaped.
    EXPECT_EQ(kill(shell, 0), -1) << "the shell was ended and reaped";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(no_children());
    const pid_t job = std::stoi(test::read_file(desk.folder + "/d/SAMPLES/job"));
    EXPECT_TRUE(ends(job, 10s)) << "the terminal's hang-up ends the shell's job too";
}

// The host ignores SIGPIPE and SIGXFSZ for itself and may block signals; a program started from
// the shell sees none of that. A job that ignores the hang-up ends with the window all the same.
TEST(DosShell, ItsChildrenStartWithDefaultSignalsAndAJobIgnoringTheHangUpEndsWithTheWindow) {
    struct sigaction ignore {
    }, pipe_before{}, size_before{};
    ignore.sa_handler = SIG_IGN;
    // Ignored signals stay ignored across exec, and so does the blocked mask below; a child would
    // inherit both unless they are reset before it starts.
    sigaction(SIGPIPE, &ignore, &pipe_before);
    sigaction(SIGXFSZ, &ignore, &size_before);
    sigset_t blocked, mask_before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &mask_before);
    Desk desk("/bin/sh");
    desk.start();
    desk.person.press(CTRL_D);
    desk.person.then("shell line", Person::shows(SHELL_LINE));
    // grep reads its own status, so the file shows the signals as a program started from the shell
    // receives them.
    desk.person.type("grep -E '^Sig(Blk|Ign)' /proc/self/status > signals\r");
    desk.person.then("signals told", [&](pc::Machine&) {
        return !test::read_file(desk.folder + "/d/SAMPLES/signals").empty();
    });
    // The empty trap ignores the hang-up, and exec passes that on to the sleep, so the hang-up
    // alone cannot end it.
    desk.person.type("sh -c 'trap \"\" HUP; echo $$ > stubborn; exec sleep 60'\r");
    desk.person.then("stubborn job running", [&](pc::Machine&) {
        return !test::read_file(desk.folder + "/d/SAMPLES/stubborn").empty();
    });
    EXPECT_EQ(desk.run(), 0);
    // Restored before the expectations, so the tests that follow in this process get their former
    // signals back whatever the outcome here.
    sigaction(SIGPIPE, &pipe_before, nullptr);
    sigaction(SIGXFSZ, &size_before, nullptr);
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    EXPECT_EQ(desk.person.stuck(), "");
    // Each mask has one bit per signal, so all zeros means none blocked and none ignored.
    EXPECT_EQ(test::read_file(desk.folder + "/d/SAMPLES/signals"),
              "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    const pid_t job = std::stoi(test::read_file(desk.folder + "/d/SAMPLES/stubborn"));
    // Before, the window waited 2 s for it and left it running.
    EXPECT_TRUE(ends(job, 200ms)) << "the job that ignores the hang-up is ended with the shell";
}

TEST(DosShell, TheHostRunsTheShellForAHeadlessScript) {
    const std::string dir = test::make_temp_dir("korvanta-shell-process");
    // As in the other tests, the awaited "from6the shell" differs from the typed line, so only the
    // shell's output can satisfy it.
    std::ofstream(dir + "/script.txt") << "waittext Korvanta, V 2.00\n"
                                          "key enter\n"
                                          "waitgone Korvanta, V 2.00\n"
                                          "key ctrl+d\n"
                                          "waittext Shelling to DOS\n"
                                          "type echo from$((2*3))the shell\n"
                                          "key enter\n"
                                          "waittext from6the shell\n"
                                          "dump "
                                       << dir
                                       << "/shell.txt\n"
                                          "type exit\n"
                                          "key enter\n"
                                          "waitgone Shelling to DOS\n"
                                          "waittext Zoom\n";
    test::ChildProcess child(
        {KORVANTA_BINARY, "--headless", "--virtual-time", "--script", dir + "/script.txt"},
        {"COMSPEC=/bin/sh"}, dir + "/stdout.txt", dir + "/stderr.txt");
    EXPECT_EQ(child.wait(60s), 0) << test::read_file(dir + "/stderr.txt");
    std::istringstream dump(test::read_file(dir + "/shell.txt"));
    std::vector<std::string> rows;
    for (std::string row; std::getline(dump, row);) rows.push_back(row);
    // The rows used below fit 25 of text, one between and 25 of colours, 51 in all; asserted
    // first, because they are indexed directly.
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[2].substr(0, SHELL_LINE.size()), SHELL_LINE);
    // The shell line's colours: grey on black.
    EXPECT_EQ(rows[26 + 2].substr(0, 4), "0707");
    fs::remove_all(dir);
}

}  // namespace
