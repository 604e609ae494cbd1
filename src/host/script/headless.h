// Runs a script as the machine's input: its keys, text and mouse events are timed on the machine's
// clock (virtual or real), and it checks and records the screen. When the script is done it closes
// the program as the window's close button would.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "pc/machine.h"

namespace host {

constexpr int EXIT_WAIT_FAILED = 3;
constexpr int EXIT_HOST_FAILURE = 1;

// What a person sees, pointer included, as a PNG; the text cells in the dump format. False, and
// the reason in `error`, when the file cannot be written.
bool save_screenshot(pc::Machine& machine, const std::string& path, std::string& error);
bool save_dump(pc::Machine& machine, const std::string& path, std::string& error);
// `text` as the whole of the file at `path`.
bool save_text(const std::string& path, const std::string& text, std::string& error);

class ScriptRunner final : public pc::Input {
  public:
    explicit ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

    void pump(pc::Machine& machine) override;
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override;
    void wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) override;

    // How `drop PATH` hands the file over: by default straight to the sound file service, in
    // the window build through the window's own events.
    using DropRoute = std::function<void(const std::string& host_path)>;
    void set_drop_route(DropRoute route) { drop_route_ = std::move(route); }

    // The program has ended: text the script still waits for will never come.
    void program_ended();
    // The exit status of a failed run (a wait that timed out, a file not written); 0 when none.
    int failure_status() const { return failure_status_; }

  private:
    // Runs the current command on; answers when to come back, or nothing when it is done.
    std::optional<pc::Nanoseconds> step(const ScriptCommand& c, pc::Machine& m, pc::Nanoseconds now);
    std::optional<pc::Nanoseconds> press_keys(const ScriptCommand& c, pc::Machine& m, pc::Nanoseconds now);
    bool ready_for_input(pc::Machine& m, pc::Nanoseconds now);
    std::optional<pc::Nanoseconds> click(const ScriptCommand& c, pc::Machine& m, pc::Nanoseconds now);
    std::optional<pc::Nanoseconds> wait_for_text(const ScriptCommand& c, pc::Machine& m, pc::Nanoseconds now);
    void write_file(const ScriptCommand& c, pc::Machine& m);
    void drop(const std::string& path, pc::Machine& m);
    void fail(int status, const ScriptCommand& c, const std::string& message, pc::Machine* m);
    void finish(pc::Machine& m);

    std::vector<ScriptCommand> commands_;
    DropRoute drop_route_;
    size_t current_ = 0;
    int phase_ = 0;                // how far the current command has come
    bool reacted_ = false;         // the pause before an input command has begun
    uint64_t idles_before_ = 0;    // the machine's idle count when it began
    uint64_t screen_read_at_ = 0;  // the screen's change count when a wait last read it
    bool text_shown_ = false;      // what that read found
    pc::Nanoseconds started_ = 0;
    pc::Nanoseconds resume_ = 0;
    bool finished_ = false;
    int failure_status_ = 0;
};

}  // namespace host
