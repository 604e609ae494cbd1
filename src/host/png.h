// Pictures in PNG files: 8-bit RGB, one pixel of the frame a pixel of the file.
#pragma once

#include <optional>
#include <string>

#include "pc/backends.h"

namespace host {

// False (and the reason in `error`) when the file cannot be written.
// A `fresh` file is made new: a name that is taken (a file, a link) is refused, never written through.
bool write_png(const std::string& path, const pc::Frame& frame, std::string& error, bool fresh = false);
// None when the file cannot be read or is no PNG.
std::optional<pc::Frame> read_png(const std::string& path);

}  // namespace host
