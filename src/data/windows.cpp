/*
 * Holds the two start-up windows, the title picture and the mouse warning, as cells built at
 * compile time. The title mixes three attributes through a key table, while the warning has one
 * attribute throughout. Both exported images point into the constant cell arrays rather than
 * owning a copy.
 */
#include "data/windows.h"

#include "data/window_layout.h"

namespace {

constexpr AttributeKey TITLE_KEYS[] = {
    {'b', 0x10},  // black on blue
    {'k', 0x70},  // the keys: black on grey
    {'t', 0x17},  // the name: grey on blue
};

// One octave of a keyboard. In the upper rows the full blocks are the black keys, two and then
// three, with a line at column 17 where two white keys meet without a black one. In the lower rows
// six lines, at columns 9 to 29 in steps of 4, part the seven white keys, which are just blanks on
// grey.
constexpr const char8_t* TITLE_TEXT[] = {
    u8"                                                                               ",
    u8"  ▓▓▓▌  ███ ███  │  ███ ███ ███  ▐▓▓▓       Korvanta, V 2.00                   ",
    u8"  ▓▓▓▌  ███ ███  │  ███ ███ ███  ▐▓▓▓                                          ",
    u8"  ▓▓▓▌  ███ ███  │  ███ ███ ███  ▐▓▓▓                                          ",
    u8"  ▓▓▓▌  ███ ███  │  ███ ███ ███  ▐▓▓▓                                          ",
    u8"  ▓▓▓▌   │   │   │   │   │   │   ▐▓▓▓                                          ",
    u8"  ▓▓▓▌   │   │   │   │   │   │   ▐▓▓▓                                          ",
    u8"  ▓▓▓▌   │   │   │   │   │   │   ▐▓▓▓                                          ",
    u8"  ▓▓▓▌   │   │   │   │   │   │   ▐▓▓▓                                          ",
    u8"                                                                               ",
};

// The k area starts on the left half block at column 5, whose empty half shows grey, and ends on
// its mirror image at column 33. The t cells fit the 16 characters of the name from column 44, so
// a longer name needs more of them.
constexpr const char* TITLE_ATTRIBUTES[] = {
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbttttttttttttttttbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
};

constexpr auto TITLE_CELLS = window_cells<79, 10>(TITLE_TEXT, TITLE_ATTRIBUTES, TITLE_KEYS);

// clang-format off
constexpr const char8_t* NO_MOUSE_TEXT[] = {
    u8"                                       ",
    u8"                                       ",
    u8"   WARNING - Mouse driver not found!   ",
    u8"                                       ",
    u8"                                       ",
};
// clang-format on

constexpr auto NO_MOUSE_CELLS = window_cells<39, 5>(NO_MOUSE_TEXT, 0x4E);  // yellow on red

}  // namespace

const WindowImage title_window = TITLE_CELLS.image();
const WindowImage no_mouse_window = NO_MOUSE_CELLS.image();
