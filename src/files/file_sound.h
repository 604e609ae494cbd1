// Today's sound files (WAV, AIFF, FLAC, Ogg, ...) through the PC's sound file service: read as one
// channel at the sound rate, fitted to the store's 32256 samples and cut to 12 bits; written as
// 16-bit mono WAV or AIFF.
#pragma once

#include <cstdint>

// 1 when the file was read and converted; the settings block gets the defaults. On 0 the sample
// in memory is as it was and sample_read_reason says why.
uint8_t load_sound_file(const char* path);
// 1: from now on the conversion panel stays, once the file is read, until a key or a click when
// anything was cut, clipped or padded, so the user can read it (the window's loads); 0: it goes.
void sound_panel_waits(uint8_t waits);
// 1 when the whole file was written: 32256 frames, each (sample - 0x800) x 16.
uint8_t save_wav_file(const char* path);
uint8_t save_aif_file(const char* path);
// The store as 16-bit values, SAMPLE_COUNT of them: (sample - 0x800) x 16.
void store_values(int16_t* values);
