/*
 * Lays out the menu bar and its three pull-downs as screen cells at compile time and ties the
 * selectable rows to keys and commands. A text table and an attribute table of the same size make
 * one picture; the item tables then refer to rows of that picture, so moving a line in it means
 * changing its item's row too. A descriptor gathers picture, items and position for the menu
 * engine, and main_menu_bar gathers the descriptors. Only the MIDI pull-down draws from a writable
 * copy of its cells.
 */
#include "data/menus.h"

#include "commands/load_command.h"
#include "commands/load_format.h"
#include "commands/save_command.h"
#include "data/window_layout.h"
#include "frame/dos_shell.h"
#include "frame/program_load.h"
#include "midi/connection_commands.h"
#include "sample/waveform_view.h"

namespace {

constexpr AttributeKey BAR_KEYS[] = {
    {'b', 0x10},  // black on blue: the hot-key letters and the maker
    {'g', 0x17},  // grey on blue
};

// The tables are laid out as the screen shows them, one row a line.
// clang-format off
constexpr const char8_t* BAR_TEXT[] = {
    u8" ≡  Files  Edit  MIDI                                      │ Thornquillbeck s/w ",
};
constexpr const char* BAR_ATTRIBUTES[] = {
    "gbggbggggggbgggggbgggggggggggggggggggggggggggggggggggggggggbbbbbbbbbbbbbbbbbbbbb",
};
// clang-format on

constexpr auto BAR_CELLS = window_cells<80, 1>(BAR_TEXT, BAR_ATTRIBUTES, BAR_KEYS);

// The strip has the same cyan in front and behind, so the rule characters in the top text row do
// not show.
constexpr AttributeKey PULL_DOWN_KEYS[] = {
    {'=', 0x33},  // the plain cyan strip on top
    {'t', 0x31},  // blue on cyan: item text
    {'k', 0x30},  // black on cyan: hot-key marks, keys and rules
    {'m', 0x34},  // red on cyan: the channel mark
};

// clang-format off
constexpr const char8_t* FILES_TEXT[] = {
    u8"────────────────────────",
    u8"  ^Load Disk to S612    ",
    u8"   Select Load ^Format  ",
    u8"  ^Save S612 to Disk    ",
    u8"  ────────────────────  ",
    u8"  ^Dos Shell            ",
    u8"  ────────────────────  ",
    u8"  ^Quit Program         ",
    u8"                        ",
};
constexpr const char* FILES_ATTRIBUTES[] = {
    "========================",
    "ttkktttttttttttttttttttt",
    "ttkttttttttttttkkttttttt",
    "ttkktttttttttttttttttttt",
    "ttkkkkkkkkkkkkkkkkkkkktt",
    "ttkktttttttttttttttttttt",
    "ttkkkkkkkkkkkkkkkkkkkktt",
    "ttkktttttttttttttttttttt",
    "tttttttttttttttttttttttt",
};
// clang-format on

constexpr auto FILES_CELLS = window_cells<24, 9>(FILES_TEXT, FILES_ATTRIBUTES, PULL_DOWN_KEYS);

// clang-format off
constexpr const char8_t* EDIT_TEXT[] = {
    u8"─────────────────────",
    u8"  Shift-↑ Zoom In    ",
    u8"  Shift-↓ Zoom Out   ",
    u8" ─────────────────── ",
    u8"  Shift-► Pan Right  ",
    u8"  Shift-◄ Pan Left   ",
    u8"                     ",
};
constexpr const char* EDIT_ATTRIBUTES[] = {
    "=====================",
    "ttkkkkkkktttttttttttt",
    "ttkkkkkkktttttttttttt",
    "tkkkkkkkkkkkkkkkkkkkk",
    "ttkkkkkkktttttttttttt",
    "ttkkkkkkktttttttttttt",
    "ttttttttttttttttttttt",
};
// clang-format on

constexpr auto EDIT_CELLS = window_cells<21, 7>(EDIT_TEXT, EDIT_ATTRIBUTES, PULL_DOWN_KEYS);

// clang-format off
constexpr const char8_t* MIDI_TEXT[] = {
    u8"───────────────────",
    u8" ^Auto Connection  ",
    u8"  Check Connection ",
    u8" ───────────────── ",
    u8" ^Reset MPU        ",
    u8" ───────────────── ",
    u8"  √ Channel 1      ",
    u8"    Channel 2      ",
    u8"    Channel 3      ",
    u8"    Channel 4      ",
    u8"    Channel 5      ",
    u8"    Channel 6      ",
    u8"    Channel 7      ",
    u8"    Channel 8      ",
    u8"    Channel 9      ",
    u8"                   ",
};
// Column 2 is m in all nine channel rows, not just the marked one, so a check mark moved to
// another row is red without a change to its attribute byte.
constexpr const char* MIDI_ATTRIBUTES[] = {
    "===================",
    "tkktttttttttttttttt",
    "ttttttttttttttttttt",
    "tkkkkkkkkkkkkkkkkkt",
    "tkktttttttttttttttt",
    "tkkkkkkkkkkkkkkkkkt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttmtttttttttttttttt",
    "ttttttttttttttttttt",
};
// clang-format on

constexpr auto MIDI_CELLS =
    window_cells<MIDI_MENU_WIDTH, MIDI_MENU_ROWS>(MIDI_TEXT, MIDI_ATTRIBUTES, PULL_DOWN_KEYS);

// A menu command takes no arguments, so each channel gets a function with its number built in.
// Numbers count from 0: channel_command<0> belongs to the row that reads Channel 1, and
// channel_command<N> sits on row 6 + N.
template <uint8_t N>
int16_t channel_command() {
    return select_channel(N);
}

// The high byte is the key's scan code, the low byte its character: Ctrl-L is scan code 26h with
// character 0Ch. Alt combinations give no character, so their low byte is 0.
constexpr KeyCode CTRL_L = 0x260C, CTRL_F = 0x2106, CTRL_S = 0x1F13, CTRL_D = 0x2004, CTRL_Q = 0x1011;
constexpr KeyCode CTRL_A = 0x1E01, CTRL_R = 0x1312;
constexpr KeyCode ALT_F = 0x2100, ALT_E = 0x1200, ALT_M = 0x3200;

// The second field is the row in the picture, with the top strip as row 0. Rows 4 and 6 are rules,
// so the numbers skip them.
constexpr MenuItem FILES_ITEMS[] = {
    {CTRL_L, 1, load_to_s612}, {CTRL_F, 2, select_load_format}, {CTRL_S, 3, save_to_disk},
    {CTRL_D, 5, dos_shell},    {CTRL_Q, 7, quit_program},
};

// The Shift-arrow keys printed in the pull-down belong to zoom_pan_handler, not to these items.
constexpr MenuItem EDIT_ITEMS[] = {
    {NO_HOT_KEY, 1, zoom_in},
    {NO_HOT_KEY, 2, zoom_out},
    {NO_HOT_KEY, 4, pan_right},
    {NO_HOT_KEY, 5, pan_left},
};

constexpr MenuItem MIDI_ITEMS[] = {
    {CTRL_A, 1, auto_connect},
    {NO_HOT_KEY, 2, check_connection},
    {CTRL_R, 4, reset_mpu_command},
    {NO_HOT_KEY, 6, channel_command<0>},
    {NO_HOT_KEY, 7, channel_command<1>},
    {NO_HOT_KEY, 8, channel_command<2>},
    {NO_HOT_KEY, 9, channel_command<3>},
    {NO_HOT_KEY, 10, channel_command<4>},
    {NO_HOT_KEY, 11, channel_command<5>},
    {NO_HOT_KEY, 12, channel_command<6>},
    {NO_HOT_KEY, 13, channel_command<7>},
    {NO_HOT_KEY, 14, channel_command<8>},
};

constexpr uint8_t ITEM_HIGHLIGHT = 0x1F;   // white on blue
constexpr uint8_t TITLE_HIGHLIGHT = 0x71;  // blue on grey

template <size_t N>
constexpr int8_t count_of(const MenuItem (&)[N]) {
    return static_cast<int8_t>(N);
}

}  // namespace

const WindowImage menu_bar_image = BAR_CELLS.image();
const WindowImage files_menu_image = FILES_CELLS.image();
const WindowImage edit_menu_image = EDIT_CELLS.image();

// The stored mark is on Channel 1, at row 6, column 2: byte (6 * 19 + 2) * 2 = 232.
// midi_menu_image points into this array, so a mark changed here shows the next time the image is
// drawn.
std::array<uint8_t, MIDI_MENU_BYTES> midi_menu_cells = MIDI_CELLS.bytes;
const WindowImage midi_menu_image = {MIDI_MENU_WIDTH, MIDI_MENU_BYTES, midi_menu_cells.data()};

// Puts back the stored cells, and with them the mark on Channel 1, whatever channel is selected.
// The array stays where it is, so midi_menu_image remains valid.
void midi_menu_load() {
    midi_menu_cells = MIDI_CELLS.bytes;
}

const MenuDescriptor files_menu = {ITEM_HIGHLIGHT, count_of(FILES_ITEMS), 1, 0, &files_menu_image,
                                   FILES_ITEMS};
const MenuDescriptor edit_menu = {ITEM_HIGHLIGHT, count_of(EDIT_ITEMS), 1, 10, &edit_menu_image, EDIT_ITEMS};
const MenuDescriptor midi_menu = {ITEM_HIGHLIGHT, count_of(MIDI_ITEMS), 1, 16, &midi_menu_image, MIDI_ITEMS};

namespace {

// Start column and width of each title with a blank on either side: Files takes columns 3 to 9,
// Edit 10 to 15, MIDI 16 to 21. A change to BAR_TEXT needs these numbers changed as well.
constexpr MenuBarEntry BAR_ENTRIES[] = {
    {ALT_F, 3, 7, &files_menu},
    {ALT_E, 10, 6, &edit_menu},
    {ALT_M, 16, 6, &midi_menu},
};

}  // namespace

// The 3 is the number of BAR_ENTRIES, written by hand; another pull-down needs it raised.
const MenuBar main_menu_bar = {TITLE_HIGHLIGHT, 3, &menu_bar_image, BAR_ENTRIES};
