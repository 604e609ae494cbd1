#include "files/sample_formats.h"

#include <cctype>
#include <cstring>

#include "files/file_612.h"
#include "files/file_select.h"
#include "files/file_smp.h"
#include "files/file_syx.h"

namespace {

// Only the seed's three are read today; any other name is refused without reading.
uint8_t read_refused(const char*) {
    return 0;
}

}  // namespace

// clang-format off
const SampleFormat SAMPLE_FORMATS[] = {
    // extension  reader          writer
    {".612",      load_612_file,  save_612_file},
    {".SMP",      load_smp_file,  nullptr},
    {".SYX",      load_syx_file,  save_syx_file},
    {nullptr,     read_refused,   nullptr},
};
// clang-format on

const SampleFormat& sample_format_for(const char* extension) {
    const SampleFormat* f = SAMPLE_FORMATS;
    while (f->extension && std::strcmp(f->extension, extension) != 0) ++f;
    return *f;
}

const SampleFormat& sample_format_of(const char* name) {
    char extension[FILE_EXTENSION_BYTES];
    file_extension(name, extension);
    return sample_format_for(extension);
}

SampleFileWriter sample_writer_of(const char* name) {
    char extension[FILE_EXTENSION_BYTES];
    file_extension(name, extension);
    for (char* c = extension; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    const SampleFileWriter write = sample_format_for(extension).write;
    return write ? write : save_612_file;
}
