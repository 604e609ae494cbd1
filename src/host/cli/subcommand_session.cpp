#include "host/cli/subcommand_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "frame/subcommand_entry.h"
#include "host/cli/subcommands.h"
#include "host/host_wait.h"
#include "host/links/stream_link.h"
#include "host/outputs.h"
#include "host/signals.h"
#include "pc/dos.h"
#include "pc/mpu401.h"
#include "pc/sound_service.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds PLAY_LOOK_PERIOD{20};
constexpr std::chrono::milliseconds PLAY_TAIL{100};

void tell(const std::string& reason) {
    std::fprintf(stderr, "korvanta: %s\n", reason.c_str());
}

// What a host call's failure tells a user of the file or its folder.
std::string reason_of(int error) {
    switch (error) {
        case ELOOP:
            return "too many symbolic links";
        case ENOENT:
        case ENOTDIR:
            return "no such folder";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            return std::strerror(error);
    }
}

// A folder new files can be made in, as the host grants it.
std::string folder_refusal(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return reason_of(errno);
    if (!S_ISDIR(st.st_mode)) return reason_of(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return reason_of(errno);
    return {};
}

// What on the host keeps any file from `target`: a folder, a device or pipe, a link that ends
// nowhere or loops, a folder missing or closed to us (where the new file is made, and where the
// file a link points at is replaced).
std::string host_refusal(const std::string& target) {
    const fs::path path(target);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? folder_refusal(folder) : reason_of(errno);
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? "a symbolic link to nothing" : reason_of(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    std::error_code ec;
    std::string refusal = folder_refusal(folder);
    if (refusal.empty()) refusal = folder_refusal(fs::canonical(path, ec).parent_path());
    return refusal;
}

// An empty file made under a new target's own host name, so that the save replaces it and the
// name stays the user's (DOS would make it upper case, or could not name it at all). It goes again
// when the save fails, unless another has written it meanwhile.
class Placeholder {
  public:
    explicit Placeholder(const std::string& target) : target_(target) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) error = reason_of(errno);
            return;
        }
        made_ = ::fstat(fd, &made_stat_) == 0;
        ::close(fd);
    }
    ~Placeholder() {
        struct stat st {};
        if (made_ && ::lstat(target_.c_str(), &st) == 0 && st.st_dev == made_stat_.st_dev &&
            st.st_ino == made_stat_.st_ino && st.st_size == 0)
            ::unlink(target_.c_str());
    }
    Placeholder(const Placeholder&) = delete;
    Placeholder& operator=(const Placeholder&) = delete;

    void keep() { made_ = false; }
    // Whether this process made the file, so that no other's is under the name.
    bool made() const { return made_; }
    std::string error;

  private:
    std::string target_;
    struct stat made_stat_ {};
    bool made_ = false;
};

Progress::Style scan_style = Progress::Style::Quiet;

// The channel a scan tries: redrawn in place on a terminal, a line each otherwise.
void scan_shown(uint8_t channel) {
    if (scan_style == Progress::Style::Quiet) return;
    const bool bar = scan_style == Progress::Style::Bar;
    std::fprintf(stderr, "%sdetect: trying channel %d%s", bar ? "\r" : "", channel + 1, bar ? "" : "\n");
    std::fflush(stderr);
}

}  // namespace

int stopped_status() {
    constexpr int SIGNALLED = 128;
    const int signal = CloseSignals::received();
    return signal ? SIGNALLED + signal : EXIT_STOPPED;
}

Session::Session(const SubcommandLine& line, pc::MachineConfig config, OpenedLink link)
    : line_(line), machine_(std::move(config)), binding_(machine_), link_(std::move(link)) {
    machine_.set_midi_link(link_.link.get());
    machine_.sound().set_codecs(&codecs_);
    machine_.set_input(&line_wait_);
    codecs_.set_choice(line_.import);
    // A line that goes ends the job at once, as a close would, rather than through the program's
    // time-outs on a card that stays busy.
    if (link_.line)
        link_.line->on_change([this](bool gone) {
            if (!gone) return;
            line_gone_ = true;
            machine_.request_close_soon();
        });
}

Session::~Session() {
    if (link_.line) link_.line->on_change(nullptr);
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
    if (config.drives.empty()) config.drives.push_back({'C', "/"});
    MidiChoice midi = line.host.midi;
    // A job without MIDI has the card, as the program expects, but nothing on its cable: the
    // built-in S612 would only be made to be thrown away.
    if (!uses_midi) {
        midi = MidiChoice{};
        midi.kind = MidiChoice::Kind::None;
        config.mpu401 = true;
    }
    OpenedLink link = open_midi_link(midi, config);
    if (!link.error.empty()) {
        error = link.error;
        return nullptr;
    }
    if (!line.quiet) tell_opened(link);
    return std::unique_ptr<Session>(new Session(line, std::move(config), std::move(link)));
}

int Session::run(int (*job)(Session& s)) {
    const CloseSignals signals(machine_);
    int status = EXIT_FAILED;
    bool stopped = false;
    try {
        const uint8_t channel = static_cast<uint8_t>(std::max(line_.channel, 0));
        if (subcommand_start(channel))
            status = job(*this);
        else
            tell("the emulated PC has no display or no memory for the sample");
    } catch (const pc::CloseRequest&) {
        status = line_gone_ ? EXIT_FAILED : stopped_status();
        if (line_gone_) tell(line_.files.empty() ? LINE_GONE : line_.files[0] + ": " + LINE_GONE);
        stopped = true;
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    // A signal that came after the job's last wait is delivered at the end's first call; the end
    // then runs again, as after a close, with nothing left to interrupt it.
    try {
        subcommand_end(stopped);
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

std::optional<std::string> Session::dos_target(const std::string& target) {
    std::error_code ec;
    return machine_.dos().drives().through_spare(fs::absolute(target, ec).string());
}

std::string Session::write_refusal(const std::string& target) {
    std::string refusal = host_refusal(target);
    if (!refusal.empty()) return refusal;
    const std::string ext = upper_extension(target);
    if (!subcommand_writes(ext.c_str())) return "no writer for files ending in '" + ext + "'";
    const std::optional<std::string> dos = dos_target(target);
    if (dos && !subcommand_may_write(dos->c_str())) return subcommand_reason();
    return {};
}

std::string Session::write(const std::string& target) {
    return save(target, false);
}

std::string Session::write_new(const std::string& target) {
    return save(target, true);
}

std::string Session::save(const std::string& target, bool only_new) {
    const std::string refusal = write_refusal(target);
    if (!refusal.empty()) return refusal;
    Placeholder placeholder(target);
    if (!placeholder.error.empty()) return placeholder.error;
    if (only_new && !placeholder.made()) return EXISTS;
    const std::optional<std::string> dos = dos_target(target);
    if (!dos) return "not on a drive of the emulated PC (see --drive)";
    if (!subcommand_write(dos->c_str())) return subcommand_reason();
    placeholder.keep();
    return {};
}

bool Session::listen() {
    std::unique_ptr<SoundOutput> loaded;
    try {
        loaded = open_sound_output();
    } catch (const std::runtime_error& e) {
        tell(line_.files[0] + ": " + e.what());
        return false;
    }
    SoundOutput& output = *loaded;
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
    const LineMark mark = line_mark();
    scan_style = Progress::style_for_stderr(line_.quiet);
    const int found = subcommand_detect(scan_shown);
    if (scan_style == Progress::Style::Bar) std::fputc('\n', stderr);
    if (found) return true;
    const std::string trouble = line_trouble(mark, false);
    tell(trouble.empty() ? "no S612 answered on channels 1 to 9" : trouble);
    return false;
}

bool Session::channel_ready() {
    return line_.channel != CHANNEL_AUTO || detect();
}

bool Session::with_progress(Progress& progress, ProgressLink::Count count, int (*step)()) {
    if (!link_.link) return step();
    const ProgressLink::Wire wire{machine_.config().midi_pacing ? pc::MIDI_BYTE_TIME : 0,
                                  link_.line ? ProgressLink::Timing::Host : ProgressLink::Timing::Machine,
                                  machine_.clock()};
    ProgressLink counted(*link_.link, progress, count, wire);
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
    if (restore.ok) counted.wait_for_the_wire();
    return restore.ok;
}

Session::LineMark Session::line_mark() const {
    const StreamLink* l = link_.line;
    return l ? LineMark{l->failures(), l->messages_ended()} : LineMark{};
}

std::string Session::line_trouble(const LineMark& mark, bool sending) {
    StreamLink* l = link_.line;
    if (!l) return {};
    const bool drained = !sending || l->drain();
    if (l->failed() || l->failures() != mark.failures) return LINE_GONE;
    if (!drained)
        return "the MIDI interface did not take the last " + std::to_string(l->bytes_waiting()) +
               " bytes of the send";
    if (l->messages_ended() != mark.ended)
        return "the send was cut short: the MIDI interface stopped taking bytes";
    return {};
}

}  // namespace host
