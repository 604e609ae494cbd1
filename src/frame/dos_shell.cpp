#include "frame/dos_shell.h"

#include "commands/load_format.h"
#include "data/menus.h"
#include "frame/directory_record.h"
#include "frame/program_state.h"
#include "menus/menu_engine.h"
#include "midi/mpu_driver.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint16_t DIRECTORY_BYTES = 128;  // "C:\" and up to 124 more, NUL included

// The C library's system("command.com"): the interpreter COMSPEC names, else command.com on the
// path. What it answers is of no interest.
void command_interpreter_run() {
    const char* const args[] = {"/c", "command.com", nullptr};
    const char* comspec = pc::dos_getenv("COMSPEC");
    if (comspec && pc::dos_exec(comspec, args) >= 0) return;
    pc::dos_exec("command.com", args);
}

void screen_rebuild() {
    display_init();
    draw_menu_bar(&main_menu_bar, NO_SELECTION);
    format_status_draw();
    zoom_pan_buttons_draw();
    waveform_draw();
}

}  // namespace

int16_t dos_shell() {
    mouse_hide();
    // The mode recorded at start: the library's own default is the mode of its first use, and
    // the display has set the graphics mode through the BIOS by then.
    pc::graph_set_mode(program_state.start_video_config.mode);
    cursor_set(2, 0);
    // The C library's text-mode output turns the newline into CR LF.
    pc::dos_write_stdout("Shelling to DOS - Type \"exit\" to return to program.\r\n");
    cursor_shape_normal();
    char directory[DIRECTORY_BYTES];
    directory_record(directory, sizeof directory);
    command_interpreter_run();
    directory_restore(directory);
    exchange_end(ExchangeEnd::waited);
    screen_rebuild();
    mouse_show();
    return 0;
}
