/*
 * Wraps DOS file calls so that a critical error raised during one is noticed afterwards through
 * the shared critical_error_code. Each wrapper clears that code before its call, tests it after,
 * and leaves it zero on return, so no error is charged to a later call. Opens tell of it through
 * critical_error_told, while reads fold it into their result.
 */
#include "files/file_access.h"

#include <cstring>

#include "data/critical_error_texts.h"
#include "frame/interrupt_hooks.h"
#include "pc/lib/dos.h"
#include "screen/panels.h"
#include "screen/report.h"

const char* const READ_ONLY_TEXT = "\n\rRead-only file may not be overwritten.";
const char* const NOT_FOUND_TEXT = "\r\nFile not found.";
const char* const WRITE_FAILED_TEXT = "\r\nFile Write Failed.";

namespace {

constexpr int8_t PANEL_COL1 = 21, PANEL_COL2 = 58;
constexpr size_t PANEL_TEXT_ROOM = PANEL_COL2 - PANEL_COL1;  // a text is centred in these 37 cells

// Its one line gets its column and text just before each showing.
MessagePanel critical_error_panel = {9, PANEL_COL1, 11, PANEL_COL2, 4, {{10, 0, 0x4E, ""}, END_OF_LINES}};

int16_t open_as(const char* path, uint8_t mode) {
    if (mode == OPEN_CREATE) return pc::dos_create(path, 0);
    if (mode == OPEN_CREATE_NEW) return pc::dos_create_new(path, 0);
    return pc::dos_open(path, pc::DOS_OPEN_READ);
}

}  // namespace

int16_t safe_open(const char* path, uint8_t mode) {
    return safe_open_for(path, mode, path);
}

int16_t safe_open_for(const char* path, uint8_t mode, const char* target) {
    critical_error_code = 0;
    const int16_t handle = open_as(path, mode);
    // Worked out before anything is shown or asked of DOS again, while dos_error() still speaks of
    // this open.
    const bool taken = handle < 0 && mode == OPEN_CREATE_NEW && pc::dos_error() == pc::DOS_ERROR_FILE_EXISTS;
    // critical_error_told stands first so that it runs, and clears the code, even when the open
    // succeeded.
    if (!critical_error_told() && handle < 0 && !taken) open_refused_print(target);
    return handle;
}

uint8_t critical_error_told() {
    const uint8_t code = critical_error_code;
    critical_error_code = 0;
    if (code) critical_error_show(code);
    return code != 0;
}

uint16_t safe_read(int16_t handle, void* buffer, uint16_t count) {
    critical_error_code = 0;
    const int32_t got = pc::dos_read(handle, buffer, count);
    const uint16_t result = got < 0 || critical_error_code ? 0 : static_cast<uint16_t>(got);
    critical_error_code = 0;
    return result;
}

uint8_t safe_write(const char* path, int16_t handle, const void* buffer, uint16_t count) {
    critical_error_code = 0;
    const int32_t written = pc::dos_write(handle, buffer, count);
    uint8_t ok = 1;
    // Compared as signed 32-bit values, so a failure of -1 never equals a count of 65535.
    if (written != count || critical_error_code) {
        if (!critical_error_code) report_text(WRITE_FAILED_TEXT);
        pc::dos_close(handle);
        pc::dos_delete(path);
        ok = 0;
    }
    critical_error_code = 0;
    return ok;
}

void critical_error_show(uint8_t code) {
    // Code 1 takes the first text; 0 must not come here.
    const char* text = critical_error_texts[code - 1];
    TextLine& line = critical_error_panel.lines[0];
    // A 17-character text starts at 21 + (37 - 17) / 2 = column 31. The subtraction is unsigned,
    // so a text may have at most 37 characters.
    line.col = static_cast<int8_t>(PANEL_COL1 + ((PANEL_TEXT_ROOM - std::strlen(text)) >> 1));
    line.text = text;
    report_message_panel(&critical_error_panel);
}

void open_refused_print(const char* path) {
    report_text(pc::dos_get_attributes(path) >= 0 ? READ_ONLY_TEXT : NOT_FOUND_TEXT);
}
