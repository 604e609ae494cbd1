/*
 * Steps the current load format round its table and makes the file mask, the status field and the
 * current directory follow it.
 */
#include "commands/load_format.h"

#include <cstring>

#include "files/change_to_path.h"
#include "screen/display.h"
#include "screen/input.h"

const LoadFormatEntry LOAD_FORMATS[LOAD_FORMAT_COUNT] = {
    {"*.612", ".612", "S612"},
    {"*.SMP", ".SMP", "S612SV"},
    {"*.SYX", ".SYX", "S612SYX"},
};

LoadFormat load_format = 0;
char current_mask[6] = "*.612";
uint8_t format_dir_chosen[LOAD_FORMAT_COUNT] = {};

namespace {

constexpr uint16_t FIELD_ROW = 2, FIELD_COL = 73;
constexpr uint8_t FIELD_ATTRIBUTE = 0x30;  // black on cyan

}  // namespace

void format_status_draw() {
    // Exactly full: a space, the 5 characters of the mask, a space and the terminator make 8
    // bytes, so a longer mask would overrun it.
    char text[8] = " ";
    std::strcat(text, current_mask);
    std::strcat(text, " ");
    cursor_set(FIELD_ROW, FIELD_COL);
    mouse_hide();
    put_string(text, FIELD_ATTRIBUTE);
    mouse_show();
}

int16_t select_load_format() {
    load_format = static_cast<LoadFormat>((load_format + 1) % LOAD_FORMAT_COUNT);
    std::strcpy(current_mask, LOAD_FORMATS[load_format].mask);
    format_status_draw();
    // A format without a start directory has a null entry and leaves the current directory as it
    // is.
    if (!format_dir_chosen[load_format] && format_directories[load_format])
        change_to_path(format_directories[load_format]);
    return 0;
}
