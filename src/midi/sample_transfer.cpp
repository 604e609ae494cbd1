#include "midi/sample_transfer.h"

#include "data/file_panels.h"
#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "midi/receive_sample.h"
#include "midi/s612_messages.h"
#include "midi/send_sample.h"
#include "screen/panels.h"
#include "screen/report.h"

namespace {

// The card back out of UART mode, which never acknowledges the reset. The screens wait the
// acknowledge out, as the program always has; a subcommand, whose run ends with the transfer, goes on.
void exchange_end() {
    if (reports_to_line) {
        mpu_reset_at_close();
    } else {
        mpu_reset();
    }
}

}  // namespace

int16_t sample_send() {
    PanelSave* panel = panel_show(&transfer_panel);
    mpu_command(MPU_UART_MODE);
    const int16_t ok = send_settings() && send_wave();
    exchange_end();
    panel_close(transfer_panel.row1, transfer_panel.col1, panel);
    return ok;
}

int16_t sample_fetch() {
    PanelSave* panel = panel_show(&transfer_panel);
    mpu_command(MPU_UART_MODE);
    SampleHeader header;
    const int16_t ok = receive_settings(header.bytes) && receive_wave();
    exchange_end();
    panel_close(transfer_panel.row1, transfer_panel.col1, panel);
    if (ok) program_state.sample_header = header;
    return ok;
}
