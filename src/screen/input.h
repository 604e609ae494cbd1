// Mouse and keyboard input. The mouse driver calls mouse_event_handler on every movement and
// button change; the rest of the program reads that state only as a MouseSnapshot taken in one
// piece. Without a mouse driver every request to it does nothing and the state stays zero.
#pragma once

#include <cstdint>

#include "pc/lib/mouse.h"

// A BIOS key code: scan code in the high byte, character in the low byte; 0 is no key.
using KeyCode = uint16_t;

constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_BACKSPACE = 0x0E08;
constexpr KeyCode KEY_CTRL_C = 0x2E03;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_INSERT = 0x5200;
constexpr KeyCode KEY_DELETE = 0x5300;
constexpr KeyCode KEY_CTRL_HOME = 0x7700;

// Events the handler asks the driver for: moved, left pressed and released, right pressed and
// released.
constexpr uint16_t MOUSE_EVENT_MASK = 0x1F;

// Written by the event handler only; read through mouse_snapshot.
struct MouseState {
    volatile uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
    volatile uint16_t double_click;
    volatile uint16_t x, y;     // pixels of the current mode
    uint16_t last_press_tick;   // low word of the BIOS tick count at the last press
    pc::MouseHandler previous;  // what the driver had before our handler
};

extern MouseState mouse_state;

struct MouseSnapshot {
    uint16_t x, y, double_click, buttons;
};

uint8_t mouse_present();
void mouse_show();
void mouse_hide();
void mouse_set_position(uint16_t x, uint16_t y);
void mouse_set_range(uint16_t x_min, uint16_t x_max, uint16_t y_min, uint16_t y_max);
void mouse_set_text_pointer(uint16_t screen_mask, uint16_t pointer_mask);
void mouse_install_handler(uint16_t mask);
void mouse_restore_handler();
void mouse_event_handler(pc::Registers& regs);

void mouse_snapshot(MouseSnapshot* snapshot);
void mouse_clear();
void mouse_clear_double_click();
// Returns once no button is held.
void mouse_wait_release();

// With wait set, waits for a key; otherwise answers the waiting key or 0.
KeyCode key_read(uint8_t wait);
// Returns once a new key is pressed, or a mouse button is pressed and released; the key is dropped.
void wait_key_or_click();
// The low word of the BIOS tick count (0040:006C), about 18.2 a second.
uint16_t tick_count_low_word();
