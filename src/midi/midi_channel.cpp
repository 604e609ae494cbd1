/*
 * Holds the zero-based channel that message_form stamps into messages; loading restores channel 0
 * and drops the scan notice.
 */
#include "midi/midi_channel.h"

#include "frame/program_load.h"

uint8_t midi_channel = 0;
void (*channel_scan_notice)(uint8_t channel) = nullptr;

void midi_channel_load() {
    channel_scan_notice = nullptr;
    midi_channel = 0;
}
