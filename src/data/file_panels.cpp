/*
 * Builds the fixed contents of the progress and error panels as constant tables. Each panel pairs
 * a frame rectangle with a list of text lines that ends in END_OF_LINES, and the lines give screen
 * rows and columns, not offsets from the frame. Moving a frame therefore means moving its lines
 * too.
 */
#include "data/file_panels.h"

#include <array>

namespace {

constexpr int TRACK_CELLS = 24;

// The empty track of a progress bar: one shade character a cell.
constexpr std::array<char, TRACK_CELLS + 1> track_of(char shade) {
    // The zero fill leaves the last element as the terminating NUL, so data() can serve as a C
    // string.
    std::array<char, TRACK_CELLS + 1> text{};
    for (int i = 0; i < TRACK_CELLS; ++i) text[i] = shade;
    return text;
}

constexpr auto DARK_TRACK = track_of('\xB2');
constexpr auto LIGHT_TRACK = track_of('\xB1');

// The import and the export panel differ in their title alone.
constexpr std::array<TextLine, 8> syx_lines(const char* title) {
    // Seven lines and the end marker fill the eight places; another line needs a larger array size
    // in the return type.
    return {{
        {6, 28, 0x70, title},
        {9, 28, 0x70, DARK_TRACK.data()},
        {11, 24, 0x70, "NAME:"},
        {12, 24, 0x70, "FILE TYPE:"},
        {12, 35, 0x71, "System Exclusive"},
        {13, 24, 0x70, "COMMENT:"},
        {13, 35, 0x71, "Settings + Wave Data"},
        END_OF_LINES,
    }};
}

constexpr auto SYX_IMPORT_LINES = syx_lines("FILE IMPORT  IN PROGRESS");
constexpr auto SYX_EXPORT_LINES = syx_lines("FILE EXPORT  IN PROGRESS");

constexpr TextLine SMP_CONVERSION_LINES[] = {
    {6, 26, 0x70, "FILE CONVERSION IN PROGRESS"},
    {9, 28, 0x70, DARK_TRACK.data()},
    {11, 10, 0x70, "NAME:"},
    {12, 10, 0x70, "FILE TYPE:"},
    {13, 10, 0x70, "COMMENT:"},
    {15, 10, 0x70, "INPUT SAMPLE POINTS:"},
    {16, 10, 0x70, "OUTPUT SAMPLE POINTS:"},
    END_OF_LINES,
};

constexpr TextLine SOUND_CONVERSION_LINES[] = {
    {6, 26, 0x70, "FILE CONVERSION IN PROGRESS"},
    {9, 28, 0x70, DARK_TRACK.data()},
    {10, 10, 0x70, "CLIPPED SAMPLE POINTS:"},
    {11, 10, 0x70, "NAME:"},
    {12, 10, 0x70, "FILE TYPE:"},
    {13, 10, 0x70, "FRAMES:"},
    {14, 10, 0x70, "CONVERSION:"},
    {15, 10, 0x70, "OUTPUT SAMPLE POINTS:"},
    {16, 10, 0x70, "CUT SAMPLE POINTS:"},
    END_OF_LINES,
};

constexpr TextLine DISK_ERROR_LINES[] = {{10, 33, 0x4E, "Disk Drive Error!"}, END_OF_LINES};

// The track covers columns 29 to 52, between COMPUTER, which ends at 26, and SAMPLER, which starts
// at 55.
constexpr TextLine TRANSFER_LINES[] = {
    {9, 26, 0x70, "MIDI DATA TRANSFER IN PROGRESS"},
    {12, 19, 0x70, "COMPUTER"},
    {12, 29, 0x07, LIGHT_TRACK.data()},
    {12, 55, 0x70, "SAMPLER"},
    END_OF_LINES,
};

// Rows 9 to 11 stay blank here; load_error_show writes the file's name and the reason on top of
// the panel.
constexpr TextLine LOAD_ERROR_LINES[] = {
    {8, 31, 0x4E, "Error reading file!"},
    {12, 26, 0x40, "Press mouse button or any key"},
    END_OF_LINES,
};

constexpr TextLine WRITE_ERROR_LINES[] = {{10, 31, 0x4E, "FILE WRITE ERROR!"}, END_OF_LINES};

}  // namespace

const PanelDef syx_import_panel = {5, 18, 14, 60, 7, SYX_IMPORT_LINES.data()};
const PanelDef syx_export_panel = {5, 18, 14, 60, 7, SYX_EXPORT_LINES.data()};
const PanelDef smp_conversion_panel = {5, 8, 17, 71, 7, SMP_CONVERSION_LINES};
const PanelDef sound_conversion_panel = {5, 8, 17, 71, 7, SOUND_CONVERSION_LINES};
const PanelDef disk_error_panel = {9, 20, 11, 60, 4, DISK_ERROR_LINES};
const PanelDef transfer_panel = {8, 17, 13, 63, 7, TRANSFER_LINES};
// load_error_show centres and cuts its text by these columns: 65 - 15 - 1 leaves 49 characters,
// and an 11-character name starts at (15 + 65 + 1 - 11) / 2 = 35.
const PanelDef load_error_panel = {7, 15, 13, 65, 4, LOAD_ERROR_LINES};
const PanelDef write_error_panel = {9, 21, 11, 58, 4, WRITE_ERROR_LINES};
