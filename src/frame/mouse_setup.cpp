#include "frame/mouse_setup.h"

#include "data/windows.h"
#include "frame/program_load.h"
#include "frame/program_state.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace {

uint8_t handler_installed = 0;

}  // namespace

void mouse_setup_load() {
    handler_installed = 0;
}

void mouse_set_up() {
    program_state.mouse_available = mouse_present();
    if (!program_state.mouse_available) {
        message_box(&no_mouse_window);
        return;
    }
    mouse_clear();
    mouse_install_handler(MOUSE_EVENT_MASK);
    handler_installed = 1;
    // The range stops short of the right and bottom edges so the arrow stays on the screen.
    mouse_set_range(0, program_state.screen.width_px - 7, 0, program_state.screen.height_px - 8);
    mouse_set_position(4, 4);
    mouse_set_text_pointer(0x0FFF, 0x2000);
    mouse_show();
}

void mouse_shut_down() {
    if (!handler_installed) return;
    handler_installed = 0;
    mouse_restore_handler();
    mouse_hide();
}
