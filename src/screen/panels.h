// Panels: rectangles of whole cells in one face colour, with a thin black outline and a black drop
// shadow, drawn over the screen after the pixels under them were saved, with text lines placed on
// them from constant data. A progress bar fills cells of a track on a panel.
#pragma once

#include <cstdint>

// The pixels under a panel, in the graphics library's image format; owned by whoever opened the
// panel until it is closed.
struct PanelSave;

// One text placed on a panel. A list of them ends at a record whose row is negative.
struct TextLine {
    int8_t row;
    int8_t col;
    uint8_t attribute;
    const char* text;
};

constexpr TextLine END_OF_LINES = {-1, 0, 0, nullptr};

struct PanelDef {
    int8_t row1, col1;      // top-left cell
    int8_t row2, col2;      // bottom-right cell, included
    int8_t colour;          // of the face
    const TextLine* lines;  // null: no text
};

constexpr int MESSAGE_PANEL_LINES = 1;

// A panel whose text lines are part of the record, so that its owner can fill them in at run time.
struct MessagePanel {
    int8_t row1, col1, row2, col2, colour;
    TextLine lines[MESSAGE_PANEL_LINES + 1];  // ended by END_OF_LINES
};

// Saves the pixels under the cells (row1, col1)-(row2, col2) and draws the panel there; the saved
// pixels, or null when there was no memory for them (the panel is drawn all the same).
PanelSave* panel_open(int16_t row1, int16_t col1, int16_t row2, int16_t col2, int16_t colour);
// Puts the saved pixels back at cell (row1, col1) and releases them; null does nothing.
void panel_close(int16_t row1, int16_t col1, PanelSave* save);

PanelSave* panel_show(const PanelDef* def);
// Shows the panel until a key or a click, then takes it away.
void panel_message(const PanelDef* def);
void message_panel_message(const MessagePanel* panel);

// Writes the percentage done / total above the track of `width` cells at (row, col) and fills
// the share done, from the left end of the track, or from its right end when from_left is 0.
// Nothing is ever cleared, so calls with growing `done` extend the bar.
void progress_bar(uint16_t from_left, uint16_t done, uint16_t total, uint16_t row, uint16_t col,
                  uint16_t width, uint8_t attr);

// The graphics library's fill mask becomes solid.
void fill_mask_solid();
