// The MIDI menu's commands: finding the S612, checking the connection, the channel, the MPU reset.
// A connection is never held: it only means that the S612 answered a settings request just now.
#pragma once

#include <cstdint>

// Tries channels 1 to 9 in turn and keeps the first that answers, or channel 1 when none does.
int16_t auto_connect();
// The same; 1 when a channel answered.
int16_t channel_find();
// Asks the S612 on the current channel and shows whether it answered.
int16_t check_connection();
int16_t reset_mpu_command();
// Channel n + 1 becomes the channel; nothing is sent and nothing is shown.
int16_t select_channel(uint8_t n);

// Puts the check mark of the MIDI pull-down on the row of midi_channel; it shows at the next opening.
void channel_mark_update();
