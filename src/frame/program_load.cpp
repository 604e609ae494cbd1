/*
 * Calls each unit's own reset in turn, so that a second run in one process meets nothing left over
 * from the first.
 */
#include "frame/program_load.h"

void program_load() {
    program_state_load();
    interrupt_hooks_load();
    mouse_setup_load();
    start_up_load();
    display_load();
    input_load();
    menu_engine_load();
    shortcut_handlers_load();
    midi_menu_load();
    midi_channel_load();
    sample_store_load();
    waveform_view_load();
    load_format_load();
    sample_formats_load();
    file_sound_load();
    report_load();
    host_requests_load();
}
