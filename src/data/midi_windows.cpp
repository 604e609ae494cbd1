/*
 * Holds the message windows of the MIDI link as cells built at compile time. The two error windows
 * pair each text row with a row of attribute keys, which sets the headline in yellow and the
 * explanation in grey; the other three pass one attribute for the whole window. The exported
 * images only point into these cell arrays, which have static storage and are constant, so the
 * images stay valid for the whole run.
 */
#include "data/midi_windows.h"

#include "data/window_layout.h"

namespace {

// The high digit is the background and the low digit the foreground: in 4Eh, E is yellow and 4 is
// red.
constexpr uint8_t ERROR_ATTRIBUTE = 0x4E;  // yellow on red
constexpr uint8_t BOX_ATTRIBUTE = 0x70;    // black on grey

constexpr AttributeKey ERROR_KEYS[] = {
    {'y', ERROR_ATTRIBUTE}, {'g', 0x47},  // light grey on red: the explanation
};

// clang-format off
constexpr const char8_t* SEND_ERROR_TEXT[] = {
    u8"                                       ",
    u8"      Error sending data to S612!      ",
    u8"   MPU hung or MIDI data corruption.   ",
    u8"                                       ",
    u8"   Press mouse button or any key to    ",
    u8"              reset MPU.               ",
    u8"                                       ",
};
// Both keys have red behind them, so a blank cell looks the same under y or g; only cells with
// text need the right key.
constexpr const char* SEND_ERROR_ATTRIBUTES[] = {
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyygggggggggggggggggggggggggggggggggyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyggggggggggggggggggggggggggggggggyyyy",
    "yyyyyyyyyyyyyyggggggggggyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
};

// One row taller than the send error, as the explanation takes two lines. A row added here must
// also be added to the attributes and to the height in READ_ERROR_CELLS.
constexpr const char8_t* READ_ERROR_TEXT[] = {
    u8"                                       ",
    u8"     Error reading data from S612!     ",
    u8"   Please check your connections and   ",
    u8"        channel configurations.        ",
    u8"                                       ",
    u8"   Press mouse button or any key to    ",
    u8"              reset MPU.               ",
    u8"                                       ",
};
constexpr const char* READ_ERROR_ATTRIBUTES[] = {
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyygggggggggggggggggggggggggggggggggyyy",
    "yyyyyyyygggggggggggggggggggggggyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
    "yyyggggggggggggggggggggggggggggggggyyyy",
    "yyyyyyyyyyyyyyggggggggggyyyyyyyyyyyyyyy",
    "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
};

constexpr const char8_t* CHECKING_TEXT[] = {
    u8"                               ",
    u8"      CHECKING CONNECTION      ",
    u8"                               ",
    u8"                               ",
    u8"                               ",
};

constexpr const char8_t* DETECTION_TEXT[] = {
    u8"                                            ",
    u8"  ATTEMPTING S612 DETECTION AND CONNECTION  ",
    u8"                                            ",
    u8"                                            ",
    u8"                                            ",
};

constexpr const char8_t* MIDI_WARNING_TEXT[] = {
    u8"                                      ",
    u8"                                      ",
    u8"  WARNING - MIDI Interface not found  ",
    u8"                                      ",
    u8"                                      ",
};
// clang-format on

constexpr auto SEND_ERROR_CELLS = window_cells<39, 7>(SEND_ERROR_TEXT, SEND_ERROR_ATTRIBUTES, ERROR_KEYS);
constexpr auto READ_ERROR_CELLS = window_cells<39, 8>(READ_ERROR_TEXT, READ_ERROR_ATTRIBUTES, ERROR_KEYS);
// Without an attribute table only the text is checked: it must have exactly 5 rows, each decoding
// to exactly 31 characters, or the build stops.
constexpr auto CHECKING_CELLS = window_cells<31, 5>(CHECKING_TEXT, BOX_ATTRIBUTE);
constexpr auto DETECTION_CELLS = window_cells<44, 5>(DETECTION_TEXT, BOX_ATTRIBUTE);
constexpr auto MIDI_WARNING_CELLS = window_cells<38, 5>(MIDI_WARNING_TEXT, ERROR_ATTRIBUTE);

}  // namespace

const WindowImage send_error_window = SEND_ERROR_CELLS.image();
const WindowImage read_error_window = READ_ERROR_CELLS.image();
const WindowImage checking_window = CHECKING_CELLS.image();
const WindowImage detection_window = DETECTION_CELLS.image();
const WindowImage midi_interface_warning_window = MIDI_WARNING_CELLS.image();
