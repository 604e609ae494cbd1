#include "menus/shortcut_handlers.h"

#include "commands/load_format.h"
#include "frame/program_load.h"
#include "frame/program_state.h"
#include "sample/waveform_view.h"
#include "screen/display.h"

namespace {

// The pointer's cell as format_field_handler saw it in the pass before.
struct FieldCell {
    int16_t col, row;
};
FieldCell previous_field_cell = {0, 0};

constexpr int16_t FIELD_ROW = 2, FIELD_FIRST_COL = 73, FIELD_LAST_COL = 79;

// The keypad's 8, 2, 6 and 4 read as digits, as they come with Shift held.
constexpr KeyCode SHIFT_UP = 0x4838, SHIFT_DOWN = 0x5032, SHIFT_RIGHT = 0x4D36, SHIFT_LEFT = 0x4B34;

struct ZoomPanButton {
    uint16_t x1, x2, y1, y2;  // pixels, included
    KeyCode key;
    int16_t (*command)();
};

// In the order they are tried.
constexpr ZoomPanButton BUTTONS[] = {
    {0, 22, 15, 33, SHIFT_UP, zoom_in},
    {0, 22, 36, 54, SHIFT_DOWN, zoom_out},
    {25, 46, 15, 33, SHIFT_RIGHT, pan_right},
    {25, 46, 36, 54, SHIFT_LEFT, pan_left},
};

bool in_field(int16_t col, int16_t row) {
    return row == FIELD_ROW && col >= FIELD_FIRST_COL && col <= FIELD_LAST_COL;
}

bool on_button(const MouseSnapshot* s, const ZoomPanButton& b) {
    return s->buttons != 0 && s->x >= b.x1 && s->x <= b.x2 && s->y >= b.y1 && s->y <= b.y2;
}

bool is_zoom_pan_key(KeyCode key) {
    for (const ZoomPanButton& b : BUTTONS)
        if (b.key == key) return true;
    return false;
}

// The mouse counts only in the band of the buttons; there the press is waited out even when it
// hit no button.
bool in_button_band(const MouseSnapshot* s) {
    return s->buttons != 0 && s->x < 200 && s->y > 14 && s->y < 55;
}

}  // namespace

// The pass is used whenever the pointer rests on the field. A double-click counts only when the
// pointer was in the field the pass before, so one made elsewhere never switches the format.
int16_t format_field_handler(const MouseSnapshot* snapshot, KeyCode) {
    CellSnapshot cell;
    snapshot_to_cell(snapshot, &cell);
    const auto col = static_cast<int16_t>(cell.col), row = static_cast<int16_t>(cell.row);
    int16_t answer = 0;
    if (in_field(col, row)) {
        answer = CONSUMED;
        if (snapshot->double_click) {
            mouse_clear_double_click();
            if (in_field(previous_field_cell.col, previous_field_cell.row)) {
                select_load_format();
                mouse_wait_release();
                mouse_clear();
            }
        }
    }
    previous_field_cell = {col, row};
    return answer;
}

// One press runs a command once, however long the button is held.
int16_t zoom_pan_handler(const MouseSnapshot* snapshot, KeyCode key) {
    const bool buttons_drawn = program_state.screen.mode != MODE_CGA;
    if (!is_zoom_pan_key(key) && !(buttons_drawn && in_button_band(snapshot))) return 0;
    int16_t answer = 0;
    for (const ZoomPanButton& b : BUTTONS) {
        if ((buttons_drawn && on_button(snapshot, b)) || key == b.key) {
            b.command();
            answer = CONSUMED;
            break;
        }
    }
    if (buttons_drawn) {
        mouse_wait_release();
        mouse_clear_double_click();
    }
    return answer;
}

void shortcut_handlers_load() {
    previous_field_cell = {0, 0};
}
