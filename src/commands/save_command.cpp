#include "commands/save_command.h"

#include <cstring>

#include "data/file_panels.h"
#include "data/file_windows.h"
#include "data/midi_windows.h"
#include "files/file_select.h"
#include "files/sample_formats.h"
#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "midi/sample_transfer.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/line_edit.h"
#include "screen/report.h"
#include "screen/windows.h"

namespace {

// The prompt stands centred on the screen; its input area is row 3, columns 3 to 43.
constexpr uint16_t PROMPT_ROW = 9, PROMPT_COL = 16;
constexpr uint16_t INPUT_ROW = PROMPT_ROW + 3, INPUT_COL = PROMPT_COL + 3, INPUT_CELLS = 41;
constexpr uint8_t INPUT_ATTRIBUTE = 0x1F;  // white on blue

constexpr char DEFAULT_EXTENSION[] = ".612";
// The typed text, and room for the extension a bare name gets.
constexpr uint16_t NAME_BYTES = INPUT_CELLS + 1 + sizeof DEFAULT_EXTENSION - 1;

// 1 when the user typed a name and accepted it.
int name_ask(char* name) {
    SavedArea* area = window_open(&filename_window, PROMPT_ROW, PROMPT_COL);
    cursor_set(INPUT_ROW, INPUT_COL);
    const int ok = line_edit(name, INPUT_CELLS, INPUT_ATTRIBUTE);
    window_close(area);
    return ok;
}

// A name typed without an extension is saved as a .612 file.
void extension_default(char* name) {
    char extension[FILE_EXTENSION_BYTES];
    file_extension(name, extension);
    if (!extension[0]) std::strcat(name, DEFAULT_EXTENSION);
}

}  // namespace

int16_t save_to_disk() {
    char name[NAME_BYTES] = "";
    if (!name_ask(name)) return 0;
    extension_default(name);
    if (!sample_fetch()) {
        // The window's last line promises the reset.
        if (mpu_enabled) {
            report_window(&read_error_window);
            exchange_end(ExchangeEnd::waited);
        }
        return 0;
    }
    waveform_draw();
    if (!sample_writer_of(name)(name)) report_panel(&write_error_panel);
    return 0;
}
