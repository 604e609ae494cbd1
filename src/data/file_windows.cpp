#include "data/file_windows.h"

#include "data/window_layout.h"

namespace {

constexpr AttributeKey DIRECTORY_KEYS[] = {
    {'c', 0x30},  // black on cyan
    {'l', 0x3F},  // the list area: white on cyan
    {'a', 0x1F},  // the scroll arrows: white on blue
    {'t', 0x71},  // the trough: blue on grey
    {'b', 0x4F},  // the buttons: white on red
};

// The tables are laid out as the screen shows them, one row a line.
// clang-format off
constexpr const char8_t* DIRECTORY_TEXT[] = {
    u8"                      ",
    u8"      DIRECTORY       ",
    u8"  ┌──────────────┐    ",
    u8"  │              │ ↑  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ▒  ",
    u8"  │              │ ↓  ",
    u8"  └──────────────┘    ",
    u8"                      ",
    u8"   CANCEL      OK     ",
    u8"                      ",
};

constexpr const char* DIRECTORY_ATTRIBUTES[] = {
    "cccccccccccccccccccccc",
    "cccccccccccccccccccccc",
    "cccccccccccccccccccccc",
    "cccllllllllllllllccacc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllcctcc",
    "cccllllllllllllllccacc",
    "cccccccccccccccccccccc",
    "cccccccccccccccccccccc",
    "ccbbbbbbbbccbbbbbbbbcc",
    "cccccccccccccccccccccc",
};
// clang-format on

constexpr auto DIRECTORY_CELLS = window_cells<22, 21>(DIRECTORY_TEXT, DIRECTORY_ATTRIBUTES, DIRECTORY_KEYS);

constexpr AttributeKey FILENAME_KEYS[] = {
    {'g', 0x70},  // black on grey
    {'i', 0x1F},  // the input area: white on blue
};

// clang-format off
constexpr const char8_t* FILENAME_TEXT[] = {
    u8"                                               ",
    u8"   Enter Filename for Storage:                 ",
    u8"                                               ",
    u8"                                               ",
    u8"                                               ",
};

constexpr const char* FILENAME_ATTRIBUTES[] = {
    "ggggggggggggggggggggggggggggggggggggggggggggggg",
    "ggggggggggggggggggggggggggggggggggggggggggggggg",
    "ggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiggg",
    "ggggggggggggggggggggggggggggggggggggggggggggggg",
};
// clang-format on

constexpr auto FILENAME_CELLS = window_cells<47, 5>(FILENAME_TEXT, FILENAME_ATTRIBUTES, FILENAME_KEYS);

}  // namespace

const WindowImage directory_window = DIRECTORY_CELLS.image();
const WindowImage filename_window = FILENAME_CELLS.image();
