// Sending the sample in memory to the S612: the settings block, then the wave data, each as one
// dump written as fast as the card takes it. The caller frames the two with the UART-mode command
// and a reset, sends the wave only after the settings went, and shows the transfer panel.
#pragma once

#include <cstdint>

// 1 when the settings dump was written. Scrubs the header in memory first. A send that stopped
// shows send_error_window (not with -N).
[[nodiscard]] int16_t send_settings();
// 1 when the wave dump was written, with the progress bar every 1000 samples. A send that stopped
// shows send_error_window and resets the card (not with -N).
[[nodiscard]] int16_t send_wave();
