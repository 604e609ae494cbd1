#include "midi/connection_commands.h"

#include <cstdio>

#include "data/menus.h"
#include "data/midi_windows.h"
#include "frame/program_state.h"
#include "midi/midi_channel.h"
#include "midi/mpu_driver.h"
#include "midi/s612_messages.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/report.h"
#include "screen/windows.h"

namespace {

constexpr uint8_t CHECK_MARK = 0xFB;
constexpr uint8_t BLANK = ' ';
constexpr int CHANNELS = 9;

constexpr uint16_t BOX_ROW = 8;
constexpr uint16_t CHECKING_COL = 25, DETECTION_COL = 18;
constexpr uint16_t RESULT_ROW = 11;
constexpr uint16_t CONNECTED_COL = 35, DISCONNECTED_COL = 33, SCAN_COL = 31;
constexpr uint8_t CONNECTED_ATTR = 0x2F;     // white on green
constexpr uint8_t DISCONNECTED_ATTR = 0x4F;  // white on red
constexpr uint8_t SCAN_ATTR = 0x74, SCAN_MONO_ATTR = 0x70;

// Writes the text at (RESULT_ROW, col), the pointer hidden meanwhile.
void result_show(uint16_t col, const char* text, uint8_t attr) {
    mouse_hide();
    cursor_set(RESULT_ROW, col);
    put_string(text, attr);
    mouse_show();
}

// The text, the channel as the user counts it (1 to 9), then `tail`.
void channel_result_show(const char* text, const char* tail, uint8_t attr) {
    char line[24];
    std::snprintf(line, sizeof line, "%s%d%s", text, midi_channel + 1, tail);
    result_show(SCAN_COL, line, attr);
}

void disconnected_show() {
    result_show(DISCONNECTED_COL, " DISCONNECTED ", DISCONNECTED_ATTR);
}

// Draws the window over itself, which clears what was written on it; the area this saves holds
// only the window's own pixels and goes at once.
void window_redraw(const WindowImage* image, uint16_t row, uint16_t col) {
    pc::dos_free_far(reinterpret_cast<uint8_t*>(window_open(image, row, col)));
}

// 1 when the S612 answered a settings request on the current channel; the 32 settings bytes are
// left in `scratch`. Frames the exchange with the UART-mode command and a reset.
int16_t connection_probe(uint8_t* scratch) {
    // An unanswered UART-mode command shows as the exchange's own time-out.
    mpu_command(MPU_UART_MODE);
    const int16_t ok = receive_settings(scratch);
    exchange_end(ExchangeEnd::waited);
    return ok;
}

}  // namespace

int16_t check_connection() {
    SavedArea* saved = window_open(&checking_window, BOX_ROW, CHECKING_COL);
    uint8_t scratch[SAMPLE_HEADER_BYTES];
    if (connection_probe(scratch))
        result_show(CONNECTED_COL, " CONNECTED ", CONNECTED_ATTR);
    else
        disconnected_show();
    report_pause();
    window_close(saved);
    return 0;
}

int16_t channel_find() {
    SavedArea* saved = window_open(&detection_window, BOX_ROW, DETECTION_COL);
    uint8_t scratch[SAMPLE_HEADER_BYTES];
    int16_t ok = 0;
    midi_channel = 0;
    while (midi_channel < CHANNELS && !ok) {
        channel_result_show("Scanning channel ", "", monochrome ? SCAN_MONO_ATTR : SCAN_ATTR);
        if (channel_scan_notice) channel_scan_notice(midi_channel);
        ok = connection_probe(scratch);
        if (!ok) ++midi_channel;
    }
    window_redraw(&detection_window, BOX_ROW, DETECTION_COL);
    if (ok) {
        channel_result_show(" CONNECTED AT CH ", " ", CONNECTED_ATTR);
    } else {
        midi_channel = 0;
        disconnected_show();
    }
    report_pause();
    window_close(saved);
    channel_mark_update();
    return ok;
}

int16_t auto_connect() {
    channel_find();
    return 0;
}

int16_t reset_mpu_command() {
    mpu_reset();
    return 0;
}

int16_t select_channel(uint8_t n) {
    midi_channel = n;
    channel_mark_update();
    return 0;
}

void channel_mark_update() {
    for (int r = 0; r < CHANNELS; ++r)
        midi_menu_cells[((MIDI_MENU_CHANNEL_ROW + r) * MIDI_MENU_WIDTH + MIDI_MENU_MARK_COL) * 2] =
            r == midi_channel ? CHECK_MARK : BLANK;
}
