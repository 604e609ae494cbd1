/*
 * Sends each report one of two ways by reports_to_line: zero shows it on the screen, nonzero folds
 * it into report_line. Folding goes through line_append, which adds to what is there, so its
 * callers first check that the line is empty. A blank report leaves it empty, and a later one can
 * still fill it.
 */
#include "screen/report.h"

#include <cstring>

#include "frame/program_load.h"
#include "pc/lib/bios.h"
#include "screen/input.h"

uint8_t reports_to_line = 0;
char report_line[REPORT_LINE_BYTES] = "";

namespace {

constexpr uint8_t TELETYPE_COLOUR = 7;

// Writes `text` at the BIOS text cursor through the teletype service, page 0.
void teletype_print(const char* text) {
    for (; *text; ++text) pc::bios_teletype(static_cast<uint8_t>(*text), 0, TELETYPE_COLOUR);
}

bool blank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Adds `count` characters of `text` to the line, blanks at both ends dropped and runs of them
// made one, with a blank before what was there already.
void line_append(const char* text, size_t count) {
    while (count > 0 && blank(text[0])) ++text, --count;
    while (count > 0 && blank(text[count - 1])) --count;
    size_t at = std::strlen(report_line);
    // at + 1 stays below 128, which leaves the last byte for the terminator: at most 127
    // characters are kept.
    if (count > 0 && at > 0 && at + 1 < REPORT_LINE_BYTES) report_line[at++] = ' ';
    for (size_t i = 0; i < count && at + 1 < REPORT_LINE_BYTES; ++i) {
        // Trimming made the first character non-blank, so at is at least 1 whenever report_line[at
        // - 1] is read.
        if (blank(text[i]) && blank(report_line[at - 1])) continue;
        report_line[at++] = blank(text[i]) ? ' ' : text[i];
    }
    report_line[at] = '\0';
}

// The characters of one row of the window's cells.
void window_row(const WindowImage* image, int row, char* text) {
    // Cells are character and attribute pairs: with width 10, row 1, column 2 is byte 24.
    for (int c = 0; c < image->width; ++c)
        text[c] = static_cast<char>(image->cells[(row * image->width + c) * 2]);
    text[image->width] = '\0';
}

}  // namespace

void report_load() {
    reports_to_line = 0;
    report_clear();
}

void report_clear() {
    report_line[0] = '\0';
}

void report_keep(const char* text) {
    if (!report_line[0]) line_append(text, std::strlen(text));
}

void report_window(const WindowImage* image) {
    if (!reports_to_line) {
        message_box(image);
        return;
    }
    if (report_line[0]) return;
    const int rows = image->byte_count / image->width / 2;
    char text[REPORT_LINE_BYTES];
    bool began = false;
    // A row as wide as text or wider leaves no room for its terminator, so such a window adds
    // nothing.
    for (int r = 0; r < rows && image->width < REPORT_LINE_BYTES; ++r) {
        window_row(image, r, text);
        const bool empty = text[std::strspn(text, " ")] == '\0';
        // Empty rows above the first text are skipped; the first one after it ends the block.
        if (empty && began) break;
        began = began || !empty;
        line_append(text, std::strlen(text));
    }
}

void report_panel(const PanelDef* def) {
    if (reports_to_line)
        report_keep(def->lines ? def->lines[0].text : "");
    else
        panel_message(def);
}

void report_message_panel(const MessagePanel* panel) {
    if (reports_to_line)
        report_keep(panel->lines[0].text);
    else
        message_panel_message(panel);
}

void report_text(const char* text) {
    if (reports_to_line)
        report_keep(text);
    else
        teletype_print(text);
}

void report_pause() {
    if (!reports_to_line) wait_key_or_click();
}
