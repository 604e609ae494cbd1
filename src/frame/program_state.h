// Program-wide state: one record in far memory, zero at load, and the start-up flags.
#pragma once

#include <cstdint>

#include "pc/lib/graph.h"
#include "sample/sample_store.h"
#include "screen/screen_metrics.h"

struct ProgramState {
    uint8_t mouse_available;
    char start_directory[128];
    uint8_t* smp_header;  // the .SMP header block during an import
    volatile uint16_t timer_countdown;
    ScreenMetrics screen;
    pc::VideoConfig start_video_config;  // only its mode, the start video mode, is used
    SampleHeader sample_header;
    uint8_t* smp_trailer;  // the .SMP trailer block during an import
};

extern ProgramState program_state;

// Start-up flags, set from the command line before anything else runs.
extern uint8_t auto_connect_at_start;  // -A
extern uint8_t monochrome;             // -M, or forced by the two-colour mode
extern uint8_t mpu_enabled;            // on; -N turns it off
// Set by a subcommand's start: its run ends with the transfer, so a transfer's end does not wait
// out the reset's acknowledge, which a card in UART mode never gives.
extern uint8_t quick_transfer_end;

// The start directories of the .612, .SMP and .SYX load formats: the values of "S612", "S612SV" and
// "S612SYX" in the environment block, not copied; null when a variable is not set.
constexpr int LOAD_FORMAT_COUNT = 3;
extern const char* format_directories[LOAD_FORMAT_COUNT];
