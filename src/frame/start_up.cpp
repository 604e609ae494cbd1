#include "frame/start_up.h"

#include "commands/load_format.h"
#include "data/menus.h"
#include "data/windows.h"
#include "files/change_to_path.h"
#include "frame/command_line.h"
#include "frame/directory_record.h"
#include "frame/interrupt_hooks.h"
#include "frame/mouse_setup.h"
#include "frame/program_load.h"
#include "frame/program_state.h"
#include "midi/connection_commands.h"
#include "midi/mpu_driver.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace {

// What start-up found on the machine, for shutdown to give back.
struct StartRecord {
    uint8_t recorded;  // the video configuration, cursor shape and directory below are valid
    uint16_t cursor_shape;
    pc::Vector high_font;  // the display points it at the program's own font in the CGA mode
    // Start-up got to the MIDI interface: it is reset again at exit. Before that the timer that
    // bounds the reset's waits may not be hooked yet, and the card is as the program found it.
    uint8_t midi_reached;
};
StartRecord start_record;

void record_start_state() {
    pc::graph_get_config(&program_state.start_video_config);
    start_record.cursor_shape = cursor_shape_get();
    directory_record(program_state.start_directory, sizeof program_state.start_directory);
    start_record.high_font = pc::dos_get_vector(HIGH_FONT_VECTOR);
    start_record.recorded = 1;
}

int sample_store_allocate() {
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    return sample_store != nullptr;
}

void read_environment() {
    for (int i = 0; i < LOAD_FORMAT_COUNT; ++i)
        format_directories[i] = pc::dos_getenv(LOAD_FORMATS[i].variable);
    if (format_directories[0]) change_to_path(format_directories[0]);
}

void title_show() {
    mouse_hide();
    message_box(&title_window);
    mouse_show();
}

// Leaves the text screen with a blank top line and the cursor at its start.
void clear_top_line() {
    cursor_set(0, 0);
    for (int i = 0; i < 80; ++i) pc::dos_direct_console_output(' ');
    cursor_set(0, 0);
}

// What every start does first: null when the program can run, else why it cannot.
const char* start_core() {
    critical_error_install();
    record_start_state();
    if (!display_init()) return "\nProgram requires a CGA or better graphics monitor.\n";
    if (!sample_store_allocate()) return "\nNot enough memory.";
    sample_store_clear();
    return nullptr;
}

// The interface reset, after which the end resets it too.
void midi_start() {
    if (mpu_enabled) mpu_reset();
    start_record.midi_reached = 1;
}

}  // namespace

int start_up(int argc, char** argv) {
    read_command_line(argc, argv);
    if (const char* refused = start_core()) {
        pc::dos_write_stdout(refused);
        return 0;
    }
    read_environment();
    hooks_install();
    mouse_set_up();
    title_show();
    midi_start();
    draw_menu_bar(&main_menu_bar, NO_SELECTION);
    format_status_draw();
    if (auto_connect_at_start) auto_connect();
    zoom_pan_buttons_draw();
    waveform_draw();
    return 1;
}

int start_up_for_subcommand() {
    if (start_core()) return 0;
    hooks_install();
    midi_start();
    return 1;
}

void shut_down(uint8_t closed) {
    mouse_shut_down();
    if (start_record.midi_reached) exchange_end(closed ? ExchangeEnd::cut_short : ExchangeEnd::waited);
    if (start_record.recorded) {
        directory_restore(program_state.start_directory);
        // The shape goes back after the mode: setting a mode gives the cursor its default shape.
        pc::graph_set_mode(program_state.start_video_config.mode);
        cursor_shape_set(start_record.cursor_shape);
        clear_top_line();
    }
    hooks_remove();
    if (start_record.recorded) pc::dos_set_vector(HIGH_FONT_VECTOR, start_record.high_font);
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}

void start_up_load() {
    start_record = {};
}
