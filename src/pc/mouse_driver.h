// A mouse driver behind INT 33h: it keeps the pointer position, clamps it to the range, counts
// show and hide, and far-calls the installed event handler at interrupt points. The pointer is
// drawn over the picture by the display, never into video memory.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/lib/mouse.h"
#include "pc/machine.h"

namespace pc {

constexpr uint8_t MOUSE_VECTOR = 0x33;

// Event bits, as the handler's AX and the event mask use them.
constexpr uint16_t MOUSE_MOVED = 0x01;
constexpr uint16_t MOUSE_LEFT_PRESSED = 0x02;
constexpr uint16_t MOUSE_LEFT_RELEASED = 0x04;
constexpr uint16_t MOUSE_RIGHT_PRESSED = 0x08;
constexpr uint16_t MOUSE_RIGHT_RELEASED = 0x10;
constexpr uint16_t MOUSE_MIDDLE_PRESSED = 0x20;
constexpr uint16_t MOUSE_MIDDLE_RELEASED = 0x40;

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

class MouseDriver final : public Scheduled {
  public:
    explicit MouseDriver(Machine& machine);
    ~MouseDriver() override;

    bool installed() const { return installed_; }

    // From the host, in pixels of the current mode.
    void host_move(int x, int y);
    void host_button(MouseButton button, bool down);

    // The INT 33h services.
    void show();
    void hide();
    void set_position(uint16_t x, uint16_t y);
    void set_x_range(uint16_t min, uint16_t max);
    void set_y_range(uint16_t min, uint16_t max);
    void set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t pointer_mask);
    MouseHandler swap_handler(MouseHandler next);

    bool pointer_visible() const { return show_count_ >= 0; }
    int show_count() const { return show_count_; }
    uint16_t x() const { return x_; }
    uint16_t y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    const MouseHandler& handler() const { return handler_; }

    void draw_pointer(Frame& frame) const;

    Nanoseconds next_event(Nanoseconds now) const override;
    void service(Nanoseconds now) override;

  private:
    struct Event {
        uint16_t events, buttons, x, y;
    };
    void queue(uint16_t events);

    Machine& machine_;
    bool installed_;
    int show_count_ = -1;  // the driver's internal cursor flag: visible at 0
    uint16_t x_ = 0, y_ = 0;
    uint16_t x_min_ = 0, x_max_ = 639, y_min_ = 0, y_max_ = 199;
    uint16_t buttons_ = 0;
    uint16_t text_type_ = 0, text_screen_mask_ = 0x77FF, text_pointer_mask_ = 0x7700;
    MouseHandler handler_;
    std::deque<Event> events_;
};

}  // namespace pc
