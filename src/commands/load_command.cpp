#include "commands/load_command.h"

#include <cstring>

#include "commands/load_format.h"
#include "data/file_panels.h"
#include "files/file_select.h"
#include "files/sample_formats.h"
#include "midi/sample_transfer.h"
#include "pc/lib/dos.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint8_t BELL = 7;
constexpr uint8_t NAME_ATTRIBUTE = 0x4F;  // white on red

// The bell, then the error panel with the file's name centred on it, until a key or a click.
void load_error_show(const char* name) {
    pc::dos_direct_console_output(BELL);
    PanelSave* save = panel_show(&load_error_panel);
    const int length = static_cast<int>(std::strlen(name));
    const auto col = static_cast<uint16_t>((load_error_panel.col1 + load_error_panel.col2 + 1 - length) / 2);
    mouse_hide();
    cursor_set(LOAD_ERROR_NAME_ROW, col);
    put_string(name, NAME_ATTRIBUTE);
    mouse_show();
    wait_key_or_click();
    panel_close(load_error_panel.row1, load_error_panel.col1, save);
}

}  // namespace

uint8_t load_and_send(const char* path) {
    if (!sample_format_of(path).read(path)) {
        load_error_show(path);
        return 0;
    }
    waveform_draw();
    // A send that stops shows its own error window; the sample stays in memory whatever happens.
    sample_send();
    return 1;
}

int16_t load_to_s612() {
    char name[FILE_NAME_BYTES] = "";
    file_select(current_mask, name);
    if (name[0]) load_and_send(name);
    return 0;
}
