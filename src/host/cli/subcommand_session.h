// One subcommand's run: a headless machine with the MIDI link and drives for the files' folders,
// bound for the program, its start and end around the job, Ctrl-C turned into a close.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/cli/progress.h"
#include "host/cli/scratch_folder.h"
#include "host/cli/subcommand_line.h"
#include "host/links/midi_links.h"
#include "host/sound/sound_codecs.h"
#include "pc/machine.h"

namespace host {

class Session {
  public:
    // Null, and the reason in `error`, when the link cannot be opened or the folders not mapped.
    static std::unique_ptr<Session> open(const SubcommandLine& line, bool uses_midi, std::string& error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SubcommandLine& line() const { return line_; }
    pc::Machine& machine() { return machine_; }
    // What the last sound file import did; not opened when the last file read was no sound file.
    const ImportFacts& import_facts() const { return codecs_.facts(); }
    // The job between the program's start and end: its status, 130 when Ctrl-C stopped it.
    int run(int (*job)(Session& s));

    // The DOS path of an existing host file, reached for the read that follows, or nothing;
    // path_error tells why.
    std::optional<std::string> dos_path(const std::string& host_file);
    std::string path_error(const std::string& host_file) const;
    // Writes the sample in memory to `target` as a save in the window does: whole under a new name
    // beside it, then in its place in one step, its host name, permissions and link kept; a failure
    // leaves the old file as it was. The reason of a failure; empty when written.
    std::string write(const std::string& target);
    // As write, but only into a name no file has, however late another came (made by another
    // process while a fetch ran): EXISTS then, and that file is left as it is.
    static constexpr const char* EXISTS = "exists";
    std::string write_new(const std::string& target);
    // Why `target` cannot be written (a folder, no regular file, a folder missing or closed, no
    // writer for its extension, a file the window's read-only rule refuses); empty when it can.
    std::string write_refusal(const std::string& target);
    // A folder of our own for a file on its way to standard output; empty when none can be made.
    std::filesystem::path scratch_folder() { return scratch_.path(); }
    // The next numbered name of --series that no file has yet, from `from` on; its number in `from`.
    std::string free_series_name(unsigned& from) const;
    // Scans for the S612's channel; false, told, when none answered.
    bool detect();
    // The channel asked for, scanned first for --channel auto.
    bool channel_ready();
    // Plays the sample in memory on the host's sound output and waits till it has played; false,
    // told, when there is no sound output.
    bool listen();
    // Runs a transfer step with its bytes counted into `progress`; true when it went.
    bool with_progress(Progress& progress, ProgressLink::Count count, int (*step)());
    // What went wrong on the host's line in a transfer that began at `mark` (the line went away,
    // a send's last bytes never left or its message had to be ended for it), or empty. A send's
    // waiting bytes are let go first.
    struct LineMark {
        unsigned failures = 0, ended = 0;
    };
    LineMark line_mark() const;
    std::string line_trouble(const LineMark& mark, bool sending);

  private:
    // The DOS path of an existing target, a link named as itself; nothing for a new one.
    std::optional<std::string> dos_target(const std::string& target);
    std::string save(const std::string& target, bool only_new);

    // No keys, no pointer: the waits only wake early for the MIDI line.
    class LineWait final : public pc::Input {
      public:
        void pump(pc::Machine&) override {}
        pc::Nanoseconds next_pump(pc::Nanoseconds) const override { return UINT64_MAX; }
        void wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) override;
    };

    Session(const SubcommandLine& line, pc::MachineConfig config, OpenedLink link);

    SubcommandLine line_;
    pc::Machine machine_;
    pc::MachineBinding binding_;
    OpenedLink link_;
    SoundCodecs codecs_;
    LineWait line_wait_;
    ScratchFolder scratch_;
    bool line_gone_ = false;
};

// How a run a close signal stopped ends: 128 and the signal's number, as a shell reports a process
// a signal ended.
int stopped_status();

}  // namespace host
