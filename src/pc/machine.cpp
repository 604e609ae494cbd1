#include "pc/machine.h"

#include <algorithm>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/dos.h"
#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"
#include "pc/fonts.h"
#include "pc/graphics.h"
#include "pc/mouse_driver.h"
#include "pc/mpu401.h"
#include "pc/pic.h"
#include "pc/planar_memory.h"
#include "pc/sound_service.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/video_renderer.h"

namespace pc {

namespace {

constexpr Nanoseconds PRESENT_PERIOD = NS_PER_MS * 1000 / 60;
// The screen is shown when the program waits, its drawing done (a pointer hidden to draw under it
// is back); a program busy for longer than this is shown as it stands.
constexpr Nanoseconds BUSY_PRESENT_LATENESS = 100 * NS_PER_MS;
// How long a real-time idle wait may last before the machine looks around again. The timer ticks
// sooner, and a MIDI line without a time of its own wakes the wait through its descriptor.
constexpr Nanoseconds MAX_IDLE_WAIT = 100 * NS_PER_MS;
constexpr Nanoseconds NEVER = UINT64_MAX;
// Polls in a row, with no other call between, that make a wait loop (a mouse snapshot is three).
constexpr uint8_t WAITING_POLLS = 8;
// Of them, looks a device found unchanged: the second is a wait.
constexpr uint8_t WAITING_UNCHANGED = 2;

std::unique_ptr<Clock> make_clock(bool virtual_time) {
    if (virtual_time) return std::make_unique<VirtualClock>();
    return std::make_unique<RealClock>();
}

}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), clock_(make_clock(config_.virtual_time)) {
    pic_ = std::make_unique<Pic>(*this);
    timer_ = std::make_unique<Timer>(*this);
    keyboard_ = std::make_unique<BiosKeyboard>(*this);
    speaker_ = std::make_unique<Speaker>(*this);
    fonts_ = std::make_unique<Fonts>(*this);
    cga_memory_ = std::make_unique<CgaMemory>(*this);
    graphics_controller_ = std::make_unique<EgaGraphicsController>(*this);
    sequencer_ = std::make_unique<EgaSequencer>(*this);
    planar_memory_ = std::make_unique<PlanarMemory>(*this);
    bios_video_ = std::make_unique<BiosVideo>(*this);
    graphics_ = std::make_unique<Graphics>(*this);
    video_renderer_ = std::make_unique<VideoRenderer>(*this);
    mouse_ = std::make_unique<MouseDriver>(*this);
    dos_ = std::make_unique<Dos>(*this);
    if (config_.mpu401) mpu401_ = std::make_unique<Mpu401>(*this);
    sound_ = std::make_unique<SoundService>(*this);
}

Machine::~Machine() = default;

void Machine::remove_scheduled(Scheduled* s) {
    scheduled_.erase(std::remove(scheduled_.begin(), scheduled_.end(), s), scheduled_.end());
}

void Machine::deliver_due() {
    const Nanoseconds now = clock_->now();
    if (now >= next_due_) service(now);
    if (close_requested() && !close_delivered_) {
        close_delivered_ = true;
        throw CloseRequest{};
    }
}

// The run is counted from the last call that did something or the last idle, so a loop that
// begins just after a wait ends (a time-out's tick) looks afresh before it sleeps.
bool Machine::waiting() const {
    const bool run = polls_in_row_ >= WAITING_POLLS || unchanged_in_row_ >= WAITING_UNCHANGED;
    return run && interrupts_enabled_ && !in_service_;
}

void Machine::poll_point() {
    ++polls_in_row_;
    if (waiting()) {
        idle();
    } else {
        interrupt_point();
    }
}

void Machine::look_point() {
    ++polls_in_row_;
    interrupt_point();
}

bool Machine::nothing_new() {
    ++unchanged_in_row_;
    if (!waiting()) return false;
    idle();
    return true;
}

void Machine::service(Nanoseconds now) {
    in_service_ = true;
    // Asked afresh each time: input may be queued at any moment by the host or a test.
    if (input_ && input_->next_pump(now) <= now) input_->pump(*this);
    for (size_t i = 0; i < scheduled_.size(); ++i) {
        if (scheduled_[i]->next_event(now) <= now) scheduled_[i]->service(now);
    }
    if (now >= busy_present_due()) present(now);
    in_service_ = false;
    compute_next_due(now);
}

void Machine::compute_next_due(Nanoseconds now) {
    Nanoseconds due = input_ ? input_->next_pump(now) : NEVER;
    for (Scheduled* s : scheduled_) due = std::min(due, s->next_event(now));
    due = std::min(due, busy_present_due());
    next_due_ = std::max(due, now);
}

void Machine::idle(Nanoseconds limit) {
    progress();  // the run that led here is over
    const Nanoseconds now = clock_->now();
    if (now >= present_due()) present(now);
    compute_next_due(now);
    if (clock_->is_virtual()) {
        const Nanoseconds until = std::min(next_due_, limit);
        if (until != NEVER) clock_->wait_until(until);
    } else {
        const Nanoseconds deadline = std::min({next_due_, present_due(), limit, now + MAX_IDLE_WAIT});
        if (!clock_->run_ahead_to(deadline)) host_wait(deadline);
    }
    ++idle_count_;
    reschedule();  // the wait is over: look at the clock now, not a stride later
    interrupt_point();
}

void Machine::host_wait(Nanoseconds deadline) {
    if (midi_link_) midi_link_->before_wait();
    const WaitLines lines{midi_link_ ? midi_link_->descriptor() : -1, terminal_line_};
    if (input_) {
        input_->wait(*clock_, deadline, lines);
    } else {
        clock_->wait_until(deadline);
    }
}

void Machine::raise_interrupt(uint8_t n, Registers& regs) {
    const Vector& v = vectors_.get(n);
    if (v.kind != Vector::Kind::Handler || !v.handler) return;
    const bool was_enabled = interrupts_enabled_;
    interrupts_enabled_ = false;
    v.handler(regs);
    interrupts_enabled_ = was_enabled;
}

Frame Machine::render(bool with_pointer) {
    Frame frame;
    video_renderer_->render(frame);
    if (with_pointer) mouse_->draw_pointer(frame);
    return frame;
}

Nanoseconds Machine::present_due() const {
    return display_ && dirty_ ? next_present_ : NEVER;
}

Nanoseconds Machine::busy_present_due() const {
    if (present_due() == NEVER) return NEVER;
    return std::max(next_present_, dirty_since_ + BUSY_PRESENT_LATENESS);
}

void Machine::present(Nanoseconds now) {
    present_now();
    next_present_ = now + PRESENT_PERIOD;
}

void Machine::present_now() {
    dirty_ = false;
    if (display_) display_->present(render(true));
}

}  // namespace pc
