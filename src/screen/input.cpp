/*
 * Keeps the latest mouse event in mouse_state and reads keys through the BIOS. The event handler
 * overwrites that state whenever the driver calls it, while the waiting loops poll copies of it.
 * Requests to the driver depend on program_state.mouse_available, which has to be set before
 * mouse_install_handler for events to arrive.
 */
#include "screen/input.h"

#include "frame/program_load.h"
#include "frame/program_state.h"
#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/dos.h"
#include "pc/lib/memory.h"

MouseState mouse_state;

void input_load() {
    mouse_state = {};
}

namespace {

constexpr uint8_t MOUSE_VECTOR = 0x33;
constexpr uint16_t BDA_TIMER_TICKS = 0x6C;
constexpr uint16_t LEFT_PRESSED = 0x02;
constexpr uint16_t RIGHT_PRESSED = 0x08;
// A press at most this many ticks after the one before is a double click.
constexpr uint16_t DOUBLE_CLICK_TICKS = 4;

}  // namespace

uint16_t tick_count_low_word() {
    const uint8_t* bda = pc::bios_data();
    return static_cast<uint16_t>(bda[BDA_TIMER_TICKS] | (bda[BDA_TIMER_TICKS + 1] << 8));
}

// The driver is judged from the vector alone: calling its reset would take seconds on some drivers.
uint8_t mouse_present() {
    const pc::Vector v = pc::dos_get_vector(MOUSE_VECTOR);
    // A null vector, or one leading straight to an IRET, means no driver; the null test comes
    // first because the other follows the vector.
    return !v.is_null() && v.first_byte() != pc::IRET_OPCODE;
}

void mouse_show() {
    if (program_state.mouse_available) pc::mouse_driver_show();
}

void mouse_hide() {
    if (program_state.mouse_available) pc::mouse_driver_hide();
}

void mouse_set_position(uint16_t x, uint16_t y) {
    if (program_state.mouse_available) pc::mouse_driver_set_position(x, y);
}

void mouse_set_range(uint16_t x_min, uint16_t x_max, uint16_t y_min, uint16_t y_max) {
    if (!program_state.mouse_available) return;
    pc::mouse_driver_set_x_range(x_min, x_max);
    pc::mouse_driver_set_y_range(y_min, y_max);
}

void mouse_set_text_pointer(uint16_t screen_mask, uint16_t pointer_mask) {
    constexpr uint16_t SOFTWARE_POINTER = 0;
    if (program_state.mouse_available)
        pc::mouse_driver_set_text_pointer(SOFTWARE_POINTER, screen_mask, pointer_mask);
}

void mouse_install_handler(uint16_t mask) {
    // Keeps the handler that was there for mouse_restore_handler; a second install without a
    // restore between would save our own in its place.
    if (program_state.mouse_available)
        mouse_state.previous = pc::mouse_driver_swap_handler({mouse_event_handler, mask});
}

void mouse_restore_handler() {
    if (program_state.mouse_available) pc::mouse_driver_swap_handler(mouse_state.previous);
}

void mouse_event_handler(pc::Registers& regs) {
    mouse_state.buttons = regs.bx;
    mouse_state.x = regs.cx;
    mouse_state.y = regs.dx;
    if (regs.ax & (LEFT_PRESSED | RIGHT_PRESSED)) {
        const uint16_t t = tick_count_low_word();
        // The 16-bit difference survives the tick count wrapping: presses at 0xFFFE and 0x0001 are
        // 3 ticks apart, a double click. Either button counts.
        if (static_cast<uint16_t>(t - mouse_state.last_press_tick) <= DOUBLE_CLICK_TICKS)
            mouse_state.double_click = 1;
        mouse_state.last_press_tick = t;
    }
}

// Interrupts are off for the copy so that position, flag and buttons belong to one event.
void mouse_snapshot(MouseSnapshot* snapshot) {
    // Restoring the saved flags, not just enabling interrupts, keeps them off for a caller that
    // had them off.
    const uint16_t flags = pc::cpu_save_flags();
    pc::cpu_disable_interrupts();
    snapshot->x = mouse_state.x;
    snapshot->y = mouse_state.y;
    snapshot->double_click = mouse_state.double_click;
    snapshot->buttons = mouse_state.buttons;
    pc::cpu_restore_flags(flags);
}

// last_press_tick stays, so a press soon after a clear can still make a double click.
void mouse_clear() {
    mouse_state.buttons = 0;
    mouse_state.double_click = 0;
    mouse_state.x = 0;
    mouse_state.y = 0;
}

void mouse_clear_double_click() {
    mouse_state.double_click = 0;
}

KeyCode key_read(uint8_t wait) {
    if (wait) return pc::bios_key_wait();
    KeyCode waiting = 0;
    if (!pc::bios_key_ready(&waiting)) return 0;
    return pc::bios_key_wait();
}

void mouse_wait_release() {
    MouseSnapshot snapshot;
    do {
        mouse_snapshot(&snapshot);
    } while (snapshot.buttons != 0);
}

void wait_key_or_click() {
    mouse_clear();
    // Keys typed ahead are dropped, so that an old one cannot end the wait.
    while (key_read(0) != 0) {
    }
    KeyCode key = 0;
    MouseSnapshot snapshot;
    do {
        key = key_read(0);
        mouse_snapshot(&snapshot);
    } while (key == 0 && snapshot.buttons == 0);
    // Leaving while the button is down would let the caller see the same click again.
    if (snapshot.buttons != 0) mouse_wait_release();
}
