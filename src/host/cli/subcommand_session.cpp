#include "host/cli/subcommand_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "frame/subcommand_entry.h"
#include "host/cli/subcommands.h"
#include "host/host_wait.h"
#include "host/signals.h"
#include "host/sound/sdl_beep.h"
#include "pc/dos.h"
#include "pc/sound_service.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds PLAY_LOOK_PERIOD{20};
constexpr std::chrono::milliseconds PLAY_TAIL{100};

void tell(const std::string& reason) {
    std::fprintf(stderr, "korvanta: %s\n", reason.c_str());
}

fs::path folder_of(const std::string& file) {
    std::error_code ec;
    return fs::weakly_canonical(fs::path(file).parent_path(), ec);
}

// A name of our own in `folder` for the new file, 8.3 so that DOS keeps it as it is.
std::string free_leaf(const fs::path& folder, const std::string& ext) {
    for (unsigned n = static_cast<unsigned>(getpid()) % 1000000;; n = (n + 1) % 1000000) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "KV%06u.%s", n, ext.c_str());
        for (char* c = leaf; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        std::error_code ec;
        if (!fs::exists(folder / leaf, ec)) return leaf;
    }
}

// 128 and the signal's number, as a shell reports a process a signal ended.
int stopped_status() {
    constexpr int SIGNALLED = 128;
    const int signal = CloseSignals::received();
    return signal ? SIGNALLED + signal : EXIT_STOPPED;
}

Progress::Style scan_style = Progress::Style::Quiet;

// The channel a scan tries: redrawn in place on a terminal, a line each otherwise.
void scan_shown(uint8_t channel) {
    if (scan_style == Progress::Style::Quiet) return;
    const bool bar = scan_style == Progress::Style::Bar;
    std::fprintf(stderr, "%sdetect: trying channel %d%s", bar ? "\r" : "", channel + 1, bar ? "" : "\n");
    std::fflush(stderr);
}

}  // namespace

Session::Session(const SubcommandLine& line, pc::MachineConfig config, OpenedLink link)
    : line_(line), machine_(std::move(config)), binding_(machine_), link_(std::move(link)) {
    machine_.set_midi_link(link_.link.get());
    machine_.sound().set_codecs(&codecs_);
    machine_.set_input(&line_wait_);
    codecs_.set_choice(line_.import);
}

Session::~Session() {
    machine_.set_input(nullptr);
    machine_.set_midi_link(nullptr);
    machine_.sound().set_codecs(nullptr);
}

void Session::LineWait::wait(pc::Clock& clock, pc::Nanoseconds deadline, int line) {
    wait_readable(clock, deadline, {line});
}

std::unique_ptr<Session> Session::open(const SubcommandLine& line, bool uses_midi, std::string& error) {
    pc::MachineConfig config = line.host.machine;
    config.mouse = false;
    config.echo_stdout = false;
    if (config.drives.empty()) config.drives.push_back({'C', "/"});
    MidiChoice midi = line.host.midi;
    if (!uses_midi) {
        midi = MidiChoice{};
        config.mpu401 = true;
    }
    OpenedLink link = open_midi_link(midi, config);
    if (!link.error.empty()) {
        error = link.error;
        return nullptr;
    }
    return std::unique_ptr<Session>(new Session(line, std::move(config), std::move(link)));
}

int Session::run(int (*job)(Session& s)) {
    const CloseSignals signals(machine_);
    int status = EXIT_FAILED;
    try {
        const uint8_t channel = static_cast<uint8_t>(std::max(line_.channel, 0));
        if (subcommand_start(channel))
            status = job(*this);
        else
            tell("the emulated PC has no display or no memory for the sample");
    } catch (const pc::CloseRequest&) {
        status = stopped_status();
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    // A signal that came after the job's last wait is delivered at the end's first call; the end
    // then runs again, as after a close, with nothing left to interrupt it.
    try {
        subcommand_end(status == stopped_status());
    } catch (const pc::CloseRequest&) {
        subcommand_end(1);
    }
    return status;
}

std::optional<std::string> Session::dos_path(const std::string& host_file) {
    std::error_code ec;
    if (!fs::is_regular_file(host_file, ec)) return std::nullopt;
    codecs_.forget();
    return machine_.dos().drives().through_spare(host_file);
}

std::string Session::path_error(const std::string& host_file) const {
    std::error_code ec;
    if (!fs::exists(host_file, ec)) return std::strerror(ENOENT);
    if (!fs::is_regular_file(host_file, ec)) return "not a file";
    return "no drive letter is left to reach it (see --drive)";
}

std::string Session::write_refusal(const std::string& target) const {
    const std::string ext = upper_extension(target);
    if (!subcommand_writes(ext.c_str())) return "no writer for files ending in '" + ext + "'";
    std::error_code ec;
    if (fs::exists(target, ec) && access(target.c_str(), W_OK) != 0)
        return "Read-only file may not be overwritten.";
    return {};
}

std::string Session::write(const std::string& target) {
    const std::string refusal = write_refusal(target);
    if (!refusal.empty()) return refusal;
    const std::string ext = upper_extension(target);
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    const fs::path folder = folder_of(target);
    const std::string leaf = free_leaf(folder, ext.substr(1));
    const std::optional<std::string> reached =
        machine_.dos().drives().through_spare((folder / leaf).string());
    if (!reached) return "no such folder";
    const std::string dos = *reached;
    const fs::path written = folder / leaf;
    if (!subcommand_write(dos.c_str())) {
        fs::remove(written, ec);
        return subcommand_reason();
    }
    if (exists) fs::permissions(written, fs::status(target, ec).permissions(), ec);
    fs::rename(written, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(written, ec);
        return reason;
    }
    return {};
}

bool Session::listen() {
    SdlBeep output;
    machine_.set_audio(&output);
    const int played = subcommand_play();
    machine_.set_audio(nullptr);
    if (!played) {
        tell(line_.files[0] + ": " + subcommand_reason());
        return false;
    }
    while (output.playing() && !CloseSignals::received()) {
        output.settle();
        std::this_thread::sleep_for(PLAY_LOOK_PERIOD);
    }
    // What the device still holds once the queue is empty.
    if (!CloseSignals::received()) std::this_thread::sleep_for(PLAY_TAIL);
    if (CloseSignals::received()) throw pc::CloseRequest{};
    return true;
}

std::string Session::free_series_name(unsigned& from) const {
    for (;; ++from) {
        const std::string path = (fs::path(line_.host.machine.host_cwd) / series_name(line_.series, from))
                                     .lexically_normal()
                                     .string();
        std::error_code ec;
        if (!fs::exists(path, ec)) return path;
    }
}

bool Session::detect() {
    scan_style = Progress::style_for_stderr(line_.quiet);
    const int found = subcommand_detect(scan_shown);
    if (scan_style == Progress::Style::Bar) std::fputc('\n', stderr);
    if (found) return true;
    tell("no S612 answered on channels 1 to 9");
    return false;
}

bool Session::channel_ready() {
    return line_.channel != CHANNEL_AUTO || detect();
}

bool Session::with_progress(Progress& progress, ProgressLink::Count count, int (*step)()) {
    if (!link_.link) return step();
    ProgressLink counted(*link_.link, progress, count);
    machine_.set_midi_link(&counted);
    struct Restore {
        Session& s;
        Progress& p;
        bool ok = false;
        ~Restore() {
            s.machine_.set_midi_link(s.link_.link.get());
            p.finish(ok, s.machine_.clock().now());
        }
    } restore{*this, progress};
    restore.ok = step();
    return restore.ok;
}

}  // namespace host
