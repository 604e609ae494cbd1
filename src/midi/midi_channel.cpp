#include "midi/midi_channel.h"

uint8_t midi_channel = 0;
