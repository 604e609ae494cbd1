// The S612's exclusive channel: 0 to 8, shown as 1 to 9; byte 2 of every message.
#pragma once

#include <cstdint>

extern uint8_t midi_channel;
// Told each channel a scan tries, before it tries it; null: no one is told (the window shows it).
extern void (*channel_scan_notice)(uint8_t channel);
