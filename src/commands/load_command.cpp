#include "commands/load_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/load_format.h"
#include "data/file_panels.h"
#include "files/file_select.h"
#include "files/file_sound.h"
#include "files/sample_formats.h"
#include "midi/sample_transfer.h"
#include "pc/lib/dos.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint8_t BELL = 7;
constexpr uint8_t NAME_ATTRIBUTE = 0x4F;  // white on red

// Centred inside the panel's frame; a text too long for it (a dropped file's name, a reader's
// reason) is cut to the frame.
void centred_show(uint16_t row, const char* text) {
    const int room = load_error_panel.col2 - load_error_panel.col1 - 1;
    const int length = std::min(static_cast<int>(std::strlen(text)), room);
    char shown[81];  // a screen row
    std::snprintf(shown, sizeof shown, "%.*s", length, text);
    const auto col = static_cast<uint16_t>((load_error_panel.col1 + load_error_panel.col2 + 1 - length) / 2);
    mouse_hide();
    cursor_set(row, col);
    put_string(shown, NAME_ATTRIBUTE);
    mouse_show();
}

// The file's own name: the selector gives it bare, a drop or a subcommand as a whole path.
const char* file_name_of(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

}  // namespace

void load_error_show(const char* name) {
    pc::dos_direct_console_output(BELL);
    PanelSave* save = panel_show(&load_error_panel);
    centred_show(LOAD_ERROR_NAME_ROW, file_name_of(name));
    if (sample_read_reason[0]) centred_show(LOAD_ERROR_REASON_ROW, sample_read_reason);
    wait_key_or_click();
    panel_close(load_error_panel.row1, load_error_panel.col1, save);
}

uint8_t load_and_send(const char* path) {
    sample_read_reason[0] = '\0';
    sound_panel_waits(1);
    const uint8_t read = sample_format_of(path).read(path);
    sound_panel_waits(0);
    if (!read) {
        load_error_show(path);
        return 0;
    }
    waveform_draw();
    // A send that stops shows its own error window; the sample stays in memory whatever happens.
    (void)sample_send();
    return 1;
}

int16_t load_to_s612() {
    char name[FILE_NAME_BYTES] = "";
    file_select(current_mask, name);
    if (name[0]) load_and_send(name);
    return 0;
}
