/*
 * Holds the current MIDI channel, set to 0 at load.
 */
#include "midi/midi_channel.h"

#include "frame/program_load.h"

uint8_t midi_channel = 0;

void midi_channel_load() {
    midi_channel = 0;
}
