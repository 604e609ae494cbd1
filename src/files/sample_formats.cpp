/*
 * Picks a reader and writer from one table by a file name's extension, which is cut out, put in
 * capitals and compared row by row. The null extension ends the scan and is the answer when no row
 * matches, so it must stay last. A new row needs capitals and at most four characters, or
 * sample_format_of never finds it.
 */
#include "files/sample_formats.h"

#include <cctype>
#include <cstring>

#include "files/file_612.h"
#include "files/file_smp.h"
#include "files/file_sound.h"
#include "files/file_syx.h"
#include "frame/program_load.h"

// clang-format off
const SampleFormat SAMPLE_FORMATS[] = {
    // extension  reader           writer
    {".612",      load_612_file,   save_612_file},
    {".SMP",      load_smp_file,   nullptr},
    {".SYX",      load_syx_file,   save_syx_file},
    {".WAV",      load_sound_file, save_wav_file},
    {".AIF",      load_sound_file, save_aif_file},
    {nullptr,     load_sound_file, nullptr},  // FLAC, Ogg and whatever else the codecs read
};
// clang-format on

char sample_read_reason[SAMPLE_READ_REASON_BYTES];

void sample_formats_load() {
    sample_read_reason[0] = '\0';
}

const SampleFormat& sample_format_for(const char* extension) {
    const SampleFormat* f = SAMPLE_FORMATS;
    while (f->extension && std::strcmp(f->extension, extension) != 0) ++f;
    return *f;
}

// Host names come in any case: "kick.612" is a .612 file as "KICK.612" is.
const SampleFormat& sample_format_of(const char* name) {
    char extension[FILE_EXTENSION_BYTES];
    file_extension(name, extension);
    for (char* c = extension; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return sample_format_for(extension);
}

SampleFileWriter sample_writer_of(const char* name) {
    const SampleFileWriter write = sample_format_of(name).write;
    return write ? write : save_612_file;
}

void file_extension(const char* name, char* result) {
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == ':' || *p == '\\' || *p == '/') base = p + 1;
    // A dot in a directory name does not count: "A.B\KICK" has no extension.
    const char* dot = std::strrchr(base, '.');
    result[0] = '\0';
    // The cut turns ".aiff" into ".aif", which in capitals finds the .AIF row.
    if (dot) std::strncat(result, dot, 4);
}
