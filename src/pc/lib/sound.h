// The sound file service: today's sound files (WAV, AIFF, FLAC, ...) read and written by the
// host's codecs, files dropped on the window, and the sample in memory played on the host's
// sound output. The program calls it as it would call a resident driver.
#pragma once

#include <cstdint>

namespace pc {

// What a sound file holds, as the codec found it.
struct SoundFileInfo {
    char format[8];  // "WAV", "AIFF", "FLAC", ...
    uint32_t rate;   // frames a second
    uint16_t channels;
    uint16_t bits;  // of a stored value: 8, 16, 24, 32 or 64; 0 for a coded stream
    uint32_t frames;
    uint32_t total;     // values the whole file gives at the reading rate
    uint8_t resampled;  // 1 when the file's rate is not the reading rate
};

// The rate sound files are read at and written with: the S612's 32000 Hz unless the host chose another.
uint32_t sound_rate();

// Opens the sound file at a DOS path for reading at sound_rate(), its channels mixed to one; 0
// with `info`, or -1 with a one-line reason (at most `reason_bytes` with its NUL).
int16_t sound_open(const char* path, SoundFileInfo* info, char* reason, uint16_t reason_bytes);
// The next values, -1 to 1: the count read, 0 at the end, -1 when the file breaks off.
int32_t sound_read(float* values, uint16_t count);
void sound_close();
// Values of the last file read that lay beyond full scale and were cut to it.
uint32_t sound_clipped();

enum : uint8_t { SOUND_WAV = 0, SOUND_AIFF = 1 };
// A 16-bit mono file image of `count` values at sound_rate() into `image`: its size, or -1.
int32_t sound_encode(uint8_t container, const int16_t* values, uint16_t count, uint8_t* image,
                     uint16_t capacity);

// A file dropped on the window, oldest first: 1 with its DOS path, -1 with its bare host name when
// no drive holds it, 0 when none waits.
int16_t sound_dropped_file(char* path, uint16_t bytes);
// 1 once for each time the user asked to hear the sample in memory.
int16_t sound_listen_requested();
// 1 once for each time the user asked to pick a sound file in the file selector.
int16_t sound_pick_requested();
// Plays 16-bit values at sound_rate() on the host's output; -1 when there is none.
int16_t sound_play(const int16_t* values, uint16_t count);

}  // namespace pc
