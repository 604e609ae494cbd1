// The sample file formats: which reader and which writer a file's extension names. Load, save,
// a file dropped on the window and the subcommands all choose here.
#pragma once

#include <cstdint>

constexpr uint16_t FILE_EXTENSION_BYTES = 6;  // room for what file_extension gives

// Reads a sample file into the sample in memory; 1 when it did, and only then is memory changed.
using SampleFileReader = uint8_t (*)(const char* path);
// Writes the sample in memory to a file; 1 when the whole file was written.
using SampleFileWriter = uint8_t (*)(const char* path);

struct SampleFormat {
    const char* extension;  // dot and capitals, as DOS lists names; null: any other name
    SampleFileReader read;
    SampleFileWriter write;  // null: saved as the program's own file
};

extern const SampleFormat SAMPLE_FORMATS[];

// Why the last read failed, when the reader can say it in a line; empty otherwise.
constexpr uint16_t SAMPLE_READ_REASON_BYTES = 48;
extern char sample_read_reason[SAMPLE_READ_REASON_BYTES];

// The row of `extension` (compared exactly), else the last row, for any other name.
const SampleFormat& sample_format_for(const char* extension);
// The row of the name's extension, in any case.
const SampleFormat& sample_format_of(const char* name);
// The writer a save under `name` uses: by its extension in any case, the .612 writer when the
// format has none of its own.
SampleFileWriter sample_writer_of(const char* name);
// The extension of `name`, dot included, at most 4 characters, into `result` (at least
// FILE_EXTENSION_BYTES); empty when the name has none.
void file_extension(const char* name, char* result);
