// The one place the program tells of a failure outside its own screens (file access, transfers,
// the channel scan). In the window it is the window, panel or text it always was, waiting where it
// waited; in a subcommand nobody is there to press a key: the first report since report_clear is
// kept as one line for the host to print, and nothing is drawn or waited for.
#pragma once

#include <cstdint>

#include "screen/panels.h"
#include "screen/windows.h"

constexpr uint16_t REPORT_LINE_BYTES = 128;

extern uint8_t reports_to_line;              // set for a subcommand's run
extern char report_line[REPORT_LINE_BYTES];  // "" while nothing was reported

void report_clear();
// Keeps `text` as the line when none is kept yet; line ends and leading blanks are dropped.
void report_keep(const char* text);
// message_box: the window's first block of text rows, joined, becomes the line.
void report_window(const WindowImage* image);
// panel_message and message_panel_message: the panel's first text.
void report_panel(const PanelDef* def);
void report_message_panel(const MessagePanel* panel);
// Text written at the cursor through the teletype service.
void report_text(const char* text);
// wait_key_or_click after a result was shown.
void report_pause();
