// The program's entries for the subcommands. The host builds a headless machine, binds it, calls
// subcommand_start, then any of the steps (each works on the sample in memory), then
// subcommand_end. A step answers 1 when it did its work; after a 0 the report's one line tells why.
// Closing the machine (Ctrl-C) ends a step from inside any wait; subcommand_end still runs.
#pragma once

#include <cstdint>

struct SubcommandInfo {
    uint8_t settings[32];  // the settings block
    uint16_t samples;      // the length, in samples
    uint16_t peak;         // the largest distance from the centre, 0 to 2048
    double rms;            // about the centre, in sample steps
    double dc_offset;      // the mean, from the centre
};

// 1 when the program is ready; `channel` is 0 to 8.
int subcommand_start(uint8_t channel);
// `closed`: the run was stopped (Ctrl-C); the card is reset without the waits of a normal end.
void subcommand_end(uint8_t closed = 0);
// Why the last step failed, one line; "" when it did not.
const char* subcommand_reason();

// 1 when files ending in `extension` (".SYX": a dot and capitals) have a writer of their own; no
// machine is needed for it.
int subcommand_writes(const char* extension);
// A sample file into memory, its reader chosen by the extension of `dos_path`.
int subcommand_read(const char* dos_path);
// The same, its reader chosen by the file's bytes, whatever its name; `format` gets the extension
// of the reader's format (".612", ".SYX", ".SMP"), "" for the sound file reader.
int subcommand_read_by_content(const char* dos_path, const char** format);
// 1 when the file at `dos_path` (absent or not) may be saved over, by the rule a save in the window
// obeys: a read-only file or a directory may not.
int subcommand_may_write(const char* dos_path);
// The sample in memory to a file, its writer chosen by the extension.
int subcommand_write(const char* dos_path);
int subcommand_send();
// Plays the sample in memory on the host's sound output, as F12 does.
int subcommand_play();
int subcommand_fetch();
// Scans channels 1 to 9, `trying` told each (0 to 8) before it is tried; on 1 the channel found
// is the one used from then on.
int subcommand_detect(void (*trying)(uint8_t channel) = nullptr);
uint8_t subcommand_channel();
void subcommand_info(SubcommandInfo* info);

// The samples in memory, 0 to 4095, 2048 the zero line: the store is always this long.
constexpr uint32_t SUBCOMMAND_SAMPLES = 32256;
void subcommand_samples(uint16_t* values);
// The waveform view of the sample in memory at zoom 1 from its first sample, drawn on the screen
// as the main screen draws it; the band gets the first and last pixel rows of the view.
void subcommand_waveform(int16_t* band_top, int16_t* band_bottom);
