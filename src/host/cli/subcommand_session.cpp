#include "host/cli/subcommand_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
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

// Every folder a file of the job is in becomes a drive of its own, so that its DOS paths stay
// short whatever the depth of the host folder.
std::string map_folders(const SubcommandLine& line, pc::MachineConfig& config) {
    if (config.drives.empty()) config.drives.push_back({'C', "/"});
    std::set<std::string> folders;
    for (const std::string& f : line.files) folders.insert(folder_of(f).string());
    if (!line.output.empty()) folders.insert(folder_of(line.output).string());
    char letter = 'D';
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        auto taken = [&](char l) {
            return std::any_of(config.drives.begin(), config.drives.end(),
                               [l](const pc::DriveMapping& d) { return d.letter == l; });
        };
        while (letter <= 'Z' && taken(letter)) ++letter;
        if (letter > 'Z') return "too many folders for one run: no drive letter is left";
        config.drives.push_back({letter, folder});
    }
    return {};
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

}  // namespace

Session::Session(const SubcommandLine& line, pc::MachineConfig config, OpenedLink link)
    : line_(line), machine_(std::move(config)), binding_(machine_), link_(std::move(link)) {
    machine_.set_midi_link(link_.link.get());
    machine_.sound().set_codecs(&codecs_);
    machine_.set_input(&line_wait_);
}

Session::~Session() {
    machine_.set_input(nullptr);
    machine_.set_midi_link(nullptr);
    machine_.sound().set_codecs(nullptr);
}

void Session::LineWait::wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) {
    wait_readable(clock, deadline, {lines.midi});
}

std::unique_ptr<Session> Session::open(const SubcommandLine& line, bool uses_midi, std::string& error) {
    pc::MachineConfig config = line.host.machine;
    config.mouse = false;
    config.echo_stdout = false;
    error = map_folders(line, config);
    if (!error.empty()) return nullptr;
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
        status = EXIT_STOPPED;
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    // A signal that came after the job's last wait is delivered at the end's first call; the end
    // then runs again, as after a close, with nothing left to interrupt it.
    try {
        subcommand_end(status == EXIT_STOPPED);
    } catch (const pc::CloseRequest&) {
        subcommand_end(1);
    }
    return status;
}

std::optional<std::string> Session::dos_path(const std::string& host_file) {
    std::error_code ec;
    if (!fs::is_regular_file(host_file, ec)) return std::nullopt;
    return machine_.dos().drives().dos_path_of(fs::weakly_canonical(host_file, ec).string());
}

std::string Session::path_error(const std::string& host_file) const {
    std::error_code ec;
    if (!fs::exists(host_file, ec)) return std::strerror(ENOENT);
    if (!fs::is_regular_file(host_file, ec)) return "not a file";
    return "not on a drive of the emulated PC (see --drive)";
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
    const std::optional<std::string> dos_folder = machine_.dos().drives().dos_path_of(folder.string());
    if (!dos_folder) return "no such folder";
    const std::string leaf = free_leaf(folder, ext.substr(1));
    const std::string dos = *dos_folder + (dos_folder->ends_with("\\") ? "" : "\\") + leaf;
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

bool Session::detect() {
    if (subcommand_detect()) return true;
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
