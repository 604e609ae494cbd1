/*
 * Both transfers bracket their MIDI traffic alike: the panel goes up, the card enters UART mode,
 * and an exchange that returns 0 still reaches the reset and the panel's close.
 */
#include "midi/sample_transfer.h"

#include "data/file_panels.h"
#include "midi/mpu_driver.h"
#include "midi/receive_sample.h"
#include "midi/send_sample.h"
#include "screen/panels.h"

int16_t sample_send() {
    PanelSave* panel = panel_show(&transfer_panel);
    mpu_command(MPU_UART_MODE);
    // A settings dump that fails short-circuits, so no wave follows it.
    const int16_t ok = send_settings() && send_wave();
    exchange_end(ExchangeEnd::transfer);
    panel_close(transfer_panel.row1, transfer_panel.col1, panel);
    return ok;
}

int16_t sample_fetch() {
    PanelSave* panel = panel_show(&transfer_panel);
    mpu_command(MPU_UART_MODE);
    const int16_t ok = receive_sample();
    exchange_end(ExchangeEnd::transfer);
    panel_close(transfer_panel.row1, transfer_panel.col1, panel);
    return ok;
}
