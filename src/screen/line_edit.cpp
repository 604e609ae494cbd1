#include "screen/line_edit.h"

#include <cstring>

#include "frame/program_state.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint8_t BACKSPACE_CHAR = 0x08;
constexpr uint8_t FIRST_ACCEPTED = 0x20, LAST_ACCEPTED = 0x7E;
constexpr int NOT_SHOWN = -1;

enum class Outcome { Editing, Cancelled, Accepted };

// Between keys the text cursor stands on the cell of the edit position.
struct Field {
    char* text;  // contiguous, zeros after it up to and including text[width]
    int width;
    int last;  // index of the last cell
    int pos;   // edit position, never beyond the end of the text
    uint8_t attr;
    bool insert;
    uint8_t row, first_col;
    int inverted;  // index of the cell shown inverted, or NOT_SHOWN
};

int cursor_index(const Field& f) {
    return (cursor_get() & 0xFF) - f.first_col;
}

// put_char redraws the cell whole, so an inversion there is gone.
void draw(Field& f, char ch) {
    if (cursor_index(f) == f.inverted) f.inverted = NOT_SHOWN;
    put_char(static_cast<uint8_t>(ch), f.attr);
}

void back(int count) {
    for (int i = 0; i < count; ++i) cursor_back();
}

// Draws text[from] up to the end of the text; answers how many cells that was.
int draw_from(Field& f, int from) {
    int k = from;
    for (; f.text[k]; ++k) draw(f, f.text[k]);
    return k - from;
}

void blank_cells(Field& f) {
    for (int i = 0; i < f.width; ++i) draw(f, ' ');
    back(f.width);
}

// The edit position goes after the end of the text, or stays on the last cell of a full field.
void to_end(Field& f) {
    f.pos += draw_from(f, f.pos);
    if (f.pos > f.last) {
        f.pos = f.last;
        cursor_back();
    }
}

// The text from the edit position on moved one place left: redraws it and the cell that fell free.
void redraw_tail(Field& f) {
    const int drawn = draw_from(f, f.pos);
    draw(f, ' ');
    back(drawn + 1);
}

void key_left(Field& f) {
    if (f.pos == 0) return;
    cursor_back();
    --f.pos;
}

void key_right(Field& f) {
    if (!f.text[f.pos] || f.pos == f.last) return;
    draw(f, f.text[f.pos]);
    ++f.pos;
}

void key_home(Field& f) {
    back(f.pos);
    f.pos = 0;
}

void key_delete(Field& f) {
    if (!f.text[f.pos]) return;
    for (int k = f.pos; k <= f.last; ++k) f.text[k] = f.text[k + 1];
    redraw_tail(f);
}

// NOTE: on the last cell of a full field the character there goes and the position stays.
void key_backspace(Field& f) {
    if (f.pos == 0) return;
    if (f.pos == f.last && f.text[f.last] && f.text[f.last] != ' ') {
        f.text[f.last] = 0;
        draw(f, ' ');
        cursor_back();
        return;
    }
    for (int k = f.pos; k <= f.width; ++k) f.text[k - 1] = f.text[k];
    cursor_back();
    --f.pos;
    redraw_tail(f);
}

void key_clear(Field& f) {
    back(f.pos);
    blank_cells(f);
    std::memset(f.text, 0, static_cast<size_t>(f.width));
    f.pos = 0;
}

// On the last cell the position stays, so further keys replace the last character.
void type_over(Field& f, char ch) {
    f.text[f.pos] = ch;
    draw(f, ch);
    if (f.pos < f.last)
        ++f.pos;
    else
        cursor_back();
}

// A space in the last cell counts as room: it is pushed out.
void type_insert(Field& f, char ch) {
    if (f.text[f.last] && f.text[f.last] != ' ') return;
    for (int k = f.last; k > f.pos; --k) f.text[k] = f.text[k - 1];
    f.text[f.pos] = ch;
    const int end = f.pos + draw_from(f, f.pos);
    if (f.pos < f.last) ++f.pos;
    back(end - f.pos);
}

void type(Field& f, uint8_t ch) {
    if (ch < FIRST_ACCEPTED || ch > LAST_ACCEPTED) return;
    if (f.insert)
        type_insert(f, static_cast<char>(ch));
    else
        type_over(f, static_cast<char>(ch));
}

Outcome key_act(Field& f, KeyCode key) {
    switch (key) {
        case KEY_ESC:
        case KEY_CTRL_C:
            return Outcome::Cancelled;
        case KEY_ENTER:
            return Outcome::Accepted;
        case KEY_LEFT:
            key_left(f);
            break;
        case KEY_RIGHT:
            key_right(f);
            break;
        case KEY_HOME:
            key_home(f);
            break;
        case KEY_END:
            to_end(f);
            break;
        case KEY_INSERT:
            f.insert = !f.insert;
            break;
        case KEY_DELETE:
            key_delete(f);
            break;
        case KEY_BACKSPACE:
            key_backspace(f);
            break;
        case KEY_CTRL_HOME:
            key_clear(f);
            break;
        default:
            type(f, static_cast<uint8_t>(key & 0xFF));
    }
    return Outcome::Editing;
}

// Exactly one cell shows inverted: the one at the edit position.
void visible_cursor_move(Field& f) {
    if (f.inverted == f.pos) return;
    if (f.inverted != NOT_SHOWN) {
        cursor_set(f.row, static_cast<uint16_t>(f.first_col + f.inverted));
        cursor_cell_toggle();
        cursor_set(f.row, static_cast<uint16_t>(f.first_col + f.pos));
    }
    cursor_cell_toggle();
    f.inverted = f.pos;
}

}  // namespace

int line_edit(char* text, uint16_t width, uint8_t attr) {
    // A field without cells can hold nothing.
    if (width == 0) {
        text[0] = 0;
        return 0;
    }
    const uint16_t at = cursor_get();
    Field f{
        text,     width, width - 1, 0, attr, false, static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at),
        NOT_SHOWN};
    for (size_t k = strnlen(text, width); k <= width; ++k) text[k] = 0;
    blank_cells(f);
    to_end(f);
    for (;;) {
        visible_cursor_move(f);
        const Outcome outcome = key_act(f, key_read(1));
        if (outcome == Outcome::Cancelled) return 0;
        if (outcome == Outcome::Accepted) return text[0] != 0;
    }
}

void cursor_cell_toggle() {
    const int cw = program_state.screen.cell_width(), ch = program_state.screen.cell_height();
    const uint16_t at = cursor_get();
    const auto x1 = static_cast<int16_t>(cw * (at & 0xFF)), y1 = static_cast<int16_t>(ch * (at >> 8));
    const auto x2 = static_cast<int16_t>(x1 + cw - 1), y2 = static_cast<int16_t>(y1 + ch - 1);
    const uint32_t size = pc::graph_image_size(x1, y1, x2, y2);
    mouse_hide();
    uint8_t* block = pc::dos_alloc_far(size);
    if (block) {
        pc::graph_get_image(x1, y1, x2, y2, block);
        pc::graph_put_image(x1, y1, block, pc::PutAction::Inverse);
    }
    mouse_show();
    pc::dos_free_far(block);
}

void cursor_back() {
    pc::dos_direct_console_output(BACKSPACE_CHAR);
}
