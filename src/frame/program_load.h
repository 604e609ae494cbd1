// Every program-wide variable back to its value at load, as the DOS loader left the image: the
// program's entry starts from it, so the program can run more than once in one process.
#pragma once

void program_load();

// Each unit with state of its own puts it back; program_load calls them all.
void program_state_load();
void interrupt_hooks_load();
void mouse_setup_load();
void start_up_load();
void display_load();
void input_load();
void menu_engine_load();
void shortcut_handlers_load();
void midi_menu_load();
void midi_channel_load();
void sample_store_load();
void waveform_view_load();
void load_format_load();
void sample_formats_load();
void file_sound_load();
void report_load();
void host_requests_load();
