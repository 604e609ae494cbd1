/*
 * Turns host mouse reports into queued events and hands them to the program's handler when the
 * machine services its scheduled devices. Position and buttons change as soon as the host reports
 * them, while the handler sees each event later, with the state saved when it was queued. Program
 * calls change the same position, range and show count without queuing events. The arrow is
 * painted onto a rendered frame from that state.
 */
#include "pc/mouse_driver.h"

#include <algorithm>

namespace pc {

namespace {

// The driver's entry on vector 33h. Programs reach the services through the calls below; the
// entry exists so that the vector points at code.
void int33_entry(Registers&) {}

// The standard arrow: 1 outline, 2 inside, 0 transparent.
constexpr const char* ARROW[] = {
    "1",        "11",       "121",       "1221",       "12221",       "122221",
    "1222221",  "12222221", "122222221", "1222222221", "12222211111", "1221221",
    "121 1221", "11  1221", "1    1221", "     1221",  "      11",
};

}  // namespace

MouseDriver::MouseDriver(Machine& machine) : machine_(machine), installed_(machine.config().mouse) {
    if (!installed_) {
        // Without a mouse the vector stays empty and the driver is never scheduled; host reports
        // and drawing are then ignored too.
        machine_.vectors().set(MOUSE_VECTOR, Vector{});
        return;
    }
    machine_.vectors().set(MOUSE_VECTOR, Vector::to(int33_entry));
    machine_.add_scheduled(this);
}

MouseDriver::~MouseDriver() {
    // The machine keeps a bare pointer, which must not outlive this object.
    if (installed_) machine_.remove_scheduled(this);
}

void MouseDriver::host_move(int x, int y) {
    if (!installed_) return;
    const uint16_t nx = static_cast<uint16_t>(std::clamp<int>(x, x_min_, x_max_));
    const uint16_t ny = static_cast<uint16_t>(std::clamp<int>(y, y_min_, y_max_));
    // Compared after clamping, so pushing further against an edge queues nothing: with x at 639 of
    // 0 to 639, a report of 700 changes nothing.
    if (nx == x_ && ny == y_) return;
    x_ = nx;
    y_ = ny;
    queue(MOUSE_MOVED);
    if (pointer_visible()) machine_.mark_dirty();
}

void MouseDriver::host_button(MouseButton button, bool down) {
    if (!installed_) return;
    const uint16_t bit = 1u << static_cast<unsigned>(button);
    // A repeated report of the same state is dropped, so presses and releases alternate for each
    // button.
    if (((buttons_ & bit) != 0) == down) return;
    buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
    // Each button has two adjacent bits, press then release: Right (1) shifts 0x02 by 2 to 0x08,
    // and its release is 0x10.
    const uint16_t press = MOUSE_LEFT_PRESSED << (2 * static_cast<unsigned>(button));
    queue(down ? press : press << 1);
}

void MouseDriver::queue(uint16_t events) {
    events_.push_back({events, buttons_, x_, y_});
    // Makes the next interrupt point look at once instead of waiting out the clock stride.
    machine_.reschedule();
}

void MouseDriver::show() {
    // The count stops at 0, so surplus shows are not saved up, but two hides from 0 need two
    // shows.
    if (show_count_ < 0) ++show_count_;
    machine_.mark_dirty();
}

void MouseDriver::hide() {
    --show_count_;
    machine_.mark_dirty();
}

void MouseDriver::set_position(uint16_t x, uint16_t y) {
    x_ = std::clamp(x, x_min_, x_max_);
    y_ = std::clamp(y, y_min_, y_max_);
    machine_.mark_dirty();
}

// A reversed range is taken the other way round, as the driver does.
void MouseDriver::set_x_range(uint16_t min, uint16_t max) {
    x_min_ = std::min(min, max);
    x_max_ = std::max(min, max);
    // Pulls a pointer now outside the range back to its edge.
    set_position(x_, y_);
}

void MouseDriver::set_y_range(uint16_t min, uint16_t max) {
    y_min_ = std::min(min, max);
    y_max_ = std::max(min, max);
    set_position(x_, y_);
}

void MouseDriver::set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t pointer_mask) {
    text_type_ = type;
    text_screen_mask_ = screen_mask;
    text_pointer_mask_ = pointer_mask;
}

MouseHandler MouseDriver::swap_handler(MouseHandler next) {
    const MouseHandler previous = handler_;
    handler_ = next;
    return previous;
}

Nanoseconds MouseDriver::next_event(Nanoseconds) const {
    // Zero is always overdue, so a waiting event is delivered at the next service.
    return events_.empty() ? UINT64_MAX : 0;
}

void MouseDriver::service(Nanoseconds) {
    while (!events_.empty()) {
        const Event e = events_.front();
        events_.pop_front();
        // Events outside the mask are discarded, not kept for a later handler.
        const uint16_t fired = e.events & handler_.mask;
        if (!handler_.handler || fired == 0) continue;
        Registers regs;
        regs.ax = fired;
        regs.bx = e.buttons;
        regs.cx = e.x;
        regs.dx = e.y;
        const bool was_enabled = machine_.interrupts_enabled();
        machine_.set_interrupts_enabled(false);
        handler_.handler(regs);
        machine_.set_interrupts_enabled(was_enabled);
    }
}

void MouseDriver::draw_pointer(Frame& frame) const {
    if (!installed_ || !pointer_visible()) return;
    for (int row = 0; row < static_cast<int>(std::size(ARROW)); ++row) {
        const int py = y_ + row;
        if (py >= frame.height) break;
        for (int col = 0; ARROW[row][col]; ++col) {
            const int px = x_ + col;
            // Gaps lie inside some rows, so a space skips one pixel and does not end the row.
            if (px >= frame.width || ARROW[row][col] == ' ') continue;
            frame.pixels[py * frame.width + px] = ARROW[row][col] == '1' ? 0x000000 : 0xFFFFFF;
        }
    }
}

// INT 33h, for the program.

void mouse_driver_show() {
    platform_call().mouse().show();
}
void mouse_driver_hide() {
    platform_call().mouse().hide();
}
void mouse_driver_set_position(uint16_t x, uint16_t y) {
    platform_call().mouse().set_position(x, y);
}
void mouse_driver_set_x_range(uint16_t min, uint16_t max) {
    platform_call().mouse().set_x_range(min, max);
}
void mouse_driver_set_y_range(uint16_t min, uint16_t max) {
    platform_call().mouse().set_y_range(min, max);
}
void mouse_driver_set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t pointer_mask) {
    platform_call().mouse().set_text_pointer(type, screen_mask, pointer_mask);
}
MouseHandler mouse_driver_swap_handler(MouseHandler next) {
    // The interrupt point comes first, so with interrupts on, events already queued go to the old
    // handler.
    return platform_call().mouse().swap_handler(next);
}

}  // namespace pc
