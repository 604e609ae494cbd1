// Which reader a file's bytes call for, whatever its name: the library's scans take files as
// they find them, and a .SYX dump saved as "kick.bin" is still a .SYX dump.
#pragma once

#include "files/sample_formats.h"

// The row whose reader fits the file at `path`: the .SYX reader for a file that opens as a
// system-exclusive message to the S612, the .SMP reader for one whose point count matches its
// size (or fits in it, for a name ending .SMP), the .612 reader for one of 48448 bytes, else the sound file
// reader (the codecs know their formats by content). A file that cannot be opened gets the row of its
// extension, whose reader then says why.
const SampleFormat& sample_format_by_content(const char* path);
