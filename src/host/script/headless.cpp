#include "host/script/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/host_wait.h"
#include "host/png.h"
#include "host/script/screen_reader.h"
#include "pc/bios_keyboard.h"
#include "pc/sound_service.h"
#include "pc/timer.h"

namespace host {

namespace {

constexpr pc::Nanoseconds NEVER = UINT64_MAX;
// Input comes this long after the command before it, as a person reacts: a program drops keys and
// clicks that arrive between drawing a window and waiting for them, as dialogs do.
constexpr pc::Nanoseconds REACTION = 50 * pc::NS_PER_MS;
constexpr pc::Nanoseconds KEY_PATIENCE = 1000 * pc::NS_PER_MS;
constexpr pc::Nanoseconds KEY_POLL = 1 * pc::NS_PER_MS;
constexpr pc::Nanoseconds TEXT_POLL = 20 * pc::NS_PER_MS;

bool is_input(ScriptOp op) {
    switch (op) {
        case ScriptOp::Key:
        case ScriptOp::Type:
        case ScriptOp::Move:
        case ScriptOp::Press:
        case ScriptOp::Release:
        case ScriptOp::Click:
        case ScriptOp::DoubleClick:
        case ScriptOp::Drop:
            return true;
        default:
            return false;
    }
}

// A click holds the button two timer ticks; a double click's presses come within four.
pc::Nanoseconds click_gap(ScriptOp op) {
    return pc::Timer::tick_time(op == ScriptOp::Click ? 2 : 1);
}

}  // namespace

bool save_screenshot(pc::Machine& machine, const std::string& path, std::string& error) {
    return write_png(path, machine.render(true), error);
}

bool save_dump(pc::Machine& machine, const std::string& path, std::string& error) {
    return save_text(path, ScreenReader(machine).dump(), error);
}

bool save_text(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) error = path + ": " + std::strerror(errno);
    return static_cast<bool>(out);
}

void ScriptRunner::pump(pc::Machine& machine) {
    const pc::Nanoseconds now = machine.clock().now();
    while (!finished_ && now >= resume_) {
        if (current_ == commands_.size()) {
            finish(machine);
            break;
        }
        if (is_input(commands_[current_].op) && phase_ == 0 && !ready_for_input(machine, now)) continue;
        const std::optional<pc::Nanoseconds> again = step(commands_[current_], machine, now);
        if (again) {
            resume_ = *again;
            continue;
        }
        ++current_;
        phase_ = 0;
        reacted_ = false;
    }
}

// A person reacts a moment after the screen settles: input waits for the pause and for the program
// to have gone idle since (it is then drawn and waiting), or for KEY_PATIENCE in any case.
bool ScriptRunner::ready_for_input(pc::Machine& m, pc::Nanoseconds now) {
    if (!reacted_) {
        reacted_ = true;
        started_ = now;
        idles_before_ = m.idle_count();
        resume_ = now + REACTION;
        return false;
    }
    if (m.idle_count() == idles_before_ && now - started_ < KEY_PATIENCE) {
        resume_ = now + KEY_POLL;
        return false;
    }
    return true;
}

void ScriptRunner::drop(const std::string& path, pc::Machine& m) {
    std::error_code ec;
    const std::string host_path = std::filesystem::absolute(path, ec).string();
    if (drop_route_)
        drop_route_(host_path);
    else
        m.sound().drop(host_path);
}

pc::Nanoseconds ScriptRunner::next_pump(pc::Nanoseconds now) const {
    return finished_ ? NEVER : std::max(now, resume_);
}

void ScriptRunner::wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) {
    wait_readable(clock, deadline, {lines.midi, lines.terminal});
}

std::optional<pc::Nanoseconds> ScriptRunner::step(const ScriptCommand& c, pc::Machine& m,
                                                  pc::Nanoseconds now) {
    if (phase_ == 0) started_ = now;
    switch (c.op) {
        case ScriptOp::Wait:
            if (phase_++ == 0) return now + c.ms * pc::NS_PER_MS;
            return std::nullopt;
        case ScriptOp::Key:
        case ScriptOp::Type:
            return press_keys(c, m, now);
        case ScriptOp::Move:
            m.mouse().host_move(c.x, c.y);
            return std::nullopt;
        case ScriptOp::Press:
            m.mouse().host_move(c.x, c.y);
            m.mouse().host_button(c.button, true);
            return std::nullopt;
        case ScriptOp::Release:
            m.mouse().host_button(c.button, false);
            return std::nullopt;
        case ScriptOp::Click:
        case ScriptOp::DoubleClick:
            return click(c, m, now);
        case ScriptOp::WaitText:
        case ScriptOp::WaitGone:
            return wait_for_text(c, m, now);
        case ScriptOp::Log:
            std::fprintf(stderr, "%llu ms: %s\n", static_cast<unsigned long long>(now / pc::NS_PER_MS),
                         c.text.c_str());
            return std::nullopt;
        case ScriptOp::Screenshot:
        case ScriptOp::Dump:
            write_file(c, m);
            return std::nullopt;
        case ScriptOp::Close:
            finish(m);
            return std::nullopt;
        case ScriptOp::Drop:
            drop(c.text, m);
            return std::nullopt;
    }
    return std::nullopt;
}

// phase_ counts the keys pressed so far. A key goes in once the program has taken the one before,
// and the command is done once it has taken the last (or after KEY_PATIENCE in any case).
std::optional<pc::Nanoseconds> ScriptRunner::press_keys(const ScriptCommand& c, pc::Machine& m,
                                                        pc::Nanoseconds now) {
    if (!m.keyboard().empty() && now - started_ < KEY_PATIENCE) return now + KEY_POLL;
    if (phase_ == static_cast<int>(c.keys.size())) return std::nullopt;
    press_bios_key(m.keyboard(), c.keys[phase_++]);
    started_ = now;
    return now;
}

// Even phases press, odd ones release.
std::optional<pc::Nanoseconds> ScriptRunner::click(const ScriptCommand& c, pc::Machine& m,
                                                   pc::Nanoseconds now) {
    const int presses = c.op == ScriptOp::DoubleClick ? 2 : 1;
    if (phase_ == 2 * presses) return std::nullopt;
    const bool down = phase_ % 2 == 0;
    if (down) m.mouse().host_move(c.x, c.y);
    m.mouse().host_button(pc::MouseButton::Left, down);
    ++phase_;
    return phase_ == 2 * presses ? now : now + click_gap(c.op);
}

std::optional<pc::Nanoseconds> ScriptRunner::wait_for_text(const ScriptCommand& c, pc::Machine& m,
                                                           pc::Nanoseconds now) {
    // The screen is read once at the start and then only when it has changed.
    if (phase_ == 0 || m.screen_changes() != screen_read_at_) {
        screen_read_at_ = m.screen_changes();
        text_shown_ = ScreenReader(m).contains(c.text);
    }
    phase_ = 1;
    const bool shown = text_shown_;
    if (shown == (c.op == ScriptOp::WaitText)) return std::nullopt;
    const pc::Nanoseconds limit = started_ + c.ms * pc::NS_PER_MS;
    if (now >= limit) {
        fail(EXIT_WAIT_FAILED, c,
             "\"" + c.text + (shown ? "\" still shown" : "\" not shown") + " after " + std::to_string(c.ms) +
                 " ms",
             &m);
        return NEVER;
    }
    // From the end of the look: reading the screen may take longer than the poll on a slow build.
    return std::min(m.clock().now() + TEXT_POLL, limit);
}

void ScriptRunner::write_file(const ScriptCommand& c, pc::Machine& m) {
    std::string error;
    const bool ok =
        c.op == ScriptOp::Screenshot ? save_screenshot(m, c.text, error) : save_dump(m, c.text, error);
    if (!ok) fail(EXIT_HOST_FAILURE, c, error, &m);
}

void ScriptRunner::program_ended() {
    for (size_t i = current_; !finished_ && i < commands_.size(); ++i) {
        if (commands_[i].op == ScriptOp::WaitText) {
            fail(EXIT_WAIT_FAILED, commands_[i],
                 "the program ended before \"" + commands_[i].text + "\" was shown", nullptr);
        }
    }
    finished_ = true;
}

void ScriptRunner::fail(int status, const ScriptCommand& c, const std::string& message, pc::Machine* m) {
    std::fprintf(stderr, "korvanta: script line %d: %s\n", c.line, message.c_str());
    failure_status_ = status;
    finished_ = true;
    if (m) m->request_close();
}

void ScriptRunner::finish(pc::Machine& m) {
    finished_ = true;
    m.request_close();
}

}  // namespace host
