/*
 * Bytes a program writes go through feed into libvterm, which keeps the grid of cells and calls
 * back here. Replies go straight to answer_, so feed and key can call it before they return;
 * cursor properties and bells are only recorded. show then brings the PC's screen, cursor and
 * speaker up to date. take_screen runs the other way, through the same parser, so it belongs
 * before the program's first output.
 */
#include "host/shell/text_terminal.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/cp437.h"
#include "host/lazy_library.h"
#include "host/nearest_colour.h"
#include "host/shell/terminal_keys.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/speaker.h"

namespace host {

namespace {

constexpr uint8_t DEFAULT_FOREGROUND = 7;
constexpr uint8_t DEFAULT_BACKGROUND = 0;
constexpr uint8_t BRIGHT = 8;
constexpr uint32_t WIDE_CHARACTER_REST = 0xFFFFFFFF;  // the right half of a double-width character

// A terminal's colours 0-15 (black, red, green, yellow, blue, magenta, cyan, white, then bright)
// as the PC numbers the same colours.
constexpr uint8_t PC_COLOUR_OF_TERMINAL[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Only the cell's first code point counts, so combining marks are dropped.
uint8_t code_page_character(const VTermScreenCell& cell) {
    const uint32_t c = cell.chars[0];
    if (c == 0 || c == WIDE_CHARACTER_REST) return ' ';
    return unicode_to_cp437(c).value_or('?');
}

std::string cursor_to(int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

TextTerminal::TextTerminal(int rows, int cols, std::function<void(std::string_view)> answer)
    : vt_(LAZY_CALL(vterm_library, vterm_new)(rows, cols)),
      screen_(LAZY_CALL(vterm_library, vterm_obtain_screen)(vt_)),
      rows_(rows),
      cols_(cols),
      answer_(std::move(answer)) {
    // libvterm keeps a pointer to this table, not a copy, so it has to live as long as the
    // terminal.
    callbacks_.settermprop = &TextTerminal::set_property;
    callbacks_.bell = &TextTerminal::ring;
    LAZY_CALL(vterm_library, vterm_set_utf8)(vt_, 1);
    LAZY_CALL(vterm_library, vterm_output_set_callback)(vt_, &TextTerminal::send, this);
    LAZY_CALL(vterm_library, vterm_screen_set_callbacks)(screen_, &callbacks_, this);
    LAZY_CALL(vterm_library, vterm_screen_enable_altscreen)(screen_, 1);
    // The reset comes after the callbacks are set, so the starting cursor properties reach
    // set_property.
    LAZY_CALL(vterm_library, vterm_screen_reset)(screen_, 1);
}

TextTerminal::~TextTerminal() {
    // This frees the screen too, which belongs to vt_.
    LAZY_CALL(vterm_library, vterm_free)(vt_);
}

void TextTerminal::send(const char* bytes, size_t len, void* self) {
    static_cast<TextTerminal*>(self)->answer_(std::string_view(bytes, len));
}

int TextTerminal::set_property(VTermProp prop, VTermValue* value, void* self) {
    TextTerminal& t = *static_cast<TextTerminal*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE) t.cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) t.cursor_kind_ = value->number;
    // libvterm stores a new property value only when the callback answers 1, so properties not
    // looked at here are accepted as well.
    return 1;
}

int TextTerminal::ring(void* self) {
    ++static_cast<TextTerminal*>(self)->bells_;
    return 1;
}

// The PC's own cursor stands for the terminal's default, the block. A bar, which programs show
// while inserting, becomes the lower half of the cell, as DOS editors show inserting.
uint16_t TextTerminal::cursor_shape() const {
    if (!cursor_visible_) return cursor_shape_ | pc::CURSOR_OFF;
    if (cursor_kind_ != VTERM_PROP_CURSORSHAPE_BAR_LEFT) return cursor_shape_;
    const uint16_t end = cursor_shape_ & 0x1F;
    // The low byte holds the last scan line and the high byte the first: 0x0607 has end 7, so the
    // start becomes 4 and the result 0x0407.
    return static_cast<uint16_t>((end + 1) / 2 << 8 | end);
}

void TextTerminal::take_screen(pc::Machine& machine) {
    const uint8_t* cells = machine.cga_memory().data();
    std::string text;
    for (int row = 0; row < rows_; ++row) {
        std::string line;
        for (int col = 0; col < cols_; ++col)
            append_utf8(line, cp437_to_unicode(cells[(row * pc::TEXT_COLUMNS + col) * 2]));
        // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole line
        // goes.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += cursor_to(row, 0) + line;
    }
    const pc::CursorInfo cursor = machine.bios_video().cursor(0);
    text += cursor_to(cursor.position >> 8, cursor.position & 0xFF);
    // A hidden cursor's shape is not taken; the earlier one stays for when the program shows its
    // cursor.
    if ((cursor.shape & pc::CURSOR_OFF) == 0) cursor_shape_ = cursor.shape;
    feed(text);
}

void TextTerminal::feed(std::string_view bytes) {
    LAZY_CALL(vterm_library, vterm_input_write)(vt_, bytes.data(), bytes.size());
}

void TextTerminal::key(uint16_t bios_code) {
    terminal_key(vt_, bios_code);
}

void TextTerminal::show(pc::Machine& machine) {
    // Bells ring before the mode check, so a graphics mode does not hold them back.
    for (; bells_ > 0; --bells_) machine.speaker().bell();
    if (machine.bios_video().is_graphics_mode()) return;
    pc::CgaMemory& memory = machine.cga_memory();
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) {
            VTermScreenCell cell;
            LAZY_CALL(vterm_library, vterm_screen_get_cell)(screen_, {row, col}, &cell);
            // The row stride is the text screen's width, not cols_, so a narrower terminal fills
            // the left columns.
            const auto offset = static_cast<uint16_t>((row * pc::TEXT_COLUMNS + col) * 2);
            const uint8_t bytes[2] = {code_page_character(cell), attribute(cell)};
            for (uint16_t i = 0; i < 2; ++i)
                if (memory.read(offset + i) != bytes[i]) memory.write(offset + i, bytes[i]);
        }
    }
    VTermPos pos;
    LAZY_CALL(vterm_library, vterm_state_get_cursorpos)
    (LAZY_CALL(vterm_library, vterm_obtain_state)(vt_), &pos);
    machine.bios_video().set_cursor_position(0, static_cast<uint8_t>(std::clamp(pos.row, 0, rows_ - 1)),
                                             static_cast<uint8_t>(std::clamp(pos.col, 0, cols_ - 1)));
    const uint16_t shape = cursor_shape();
    if (machine.bios_video().cursor(0).shape != shape) machine.bios_video().set_cursor_shape(shape);
}

uint8_t TextTerminal::colour(VTermColor c, bool foreground) const {
    // Defaults are tested first because a default colour also carries an ordinary value, which the
    // steps below would convert.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return foreground ? DEFAULT_FOREGROUND : DEFAULT_BACKGROUND;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return PC_COLOUR_OF_TERMINAL[c.indexed.idx];
    LAZY_CALL(vterm_library, vterm_screen_convert_color_to_rgb)(screen_, &c);
    return nearest_ibm_colour(uint32_t{c.rgb.red} << 16 | uint32_t{c.rgb.green} << 8 | c.rgb.blue);
}

// Bold brightens the foreground, as a PC console shows it.
uint8_t TextTerminal::attribute(const VTermScreenCell& cell) const {
    uint8_t fg = colour(cell.fg, true);
    uint8_t bg = colour(cell.bg, false);
    // The test keeps the colour within four bits: 12 + 8 would spill into the background. Bold
    // comes before the swap, so reversed bold text in default colours goes from 7 to 15 and ends
    // as 0xF0.
    if (cell.attrs.bold && fg < BRIGHT) fg += BRIGHT;
    if (cell.attrs.reverse) std::swap(fg, bg);
    return static_cast<uint8_t>(bg << 4 | fg);
}

}  // namespace host
