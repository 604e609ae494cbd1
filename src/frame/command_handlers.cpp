#include "frame/command_handlers.h"

#include "commands/host_requests.h"
#include "frame/program_state.h"
#include "menus/menu_engine.h"
#include "menus/shortcut_handlers.h"

const CommandHandler command_handlers[] = {
    menu_handler,
    format_field_handler,
    zoom_pan_handler,
    host_request_handler,
    nullptr,
};

// NOTE: the column's product wraps as an unsigned and the row's as a signed 16-bit value; the
// pointer range keeps both products small enough not to.
void snapshot_to_cell(const MouseSnapshot* snapshot, CellSnapshot* cell) {
    const ScreenMetrics& s = program_state.screen;
    const auto x_scaled = static_cast<uint16_t>(snapshot->x * s.text_cols);
    const auto y_scaled = static_cast<int16_t>(snapshot->y * s.text_rows);
    cell->col = static_cast<uint16_t>(x_scaled / s.width_px);
    cell->row = static_cast<uint16_t>(y_scaled / static_cast<int16_t>(s.height_px));
}

int16_t quit_program() {
    return QUIT;
}
