// The window's own keys, told over the picture when F1 is pressed: drawn by the window on a copy
// of what the program shows, so the program's screen is the same when it goes.
#pragma once

#include <string>
#include <vector>

#include "pc/backends.h"

namespace host {

// The lines the overlay tells: the window's keys, and where the sample files are read from as
// the environment names the folders (NAME=value strings).
std::vector<std::string> key_overlay_lines(const std::vector<std::string>& environment);

// `picture` with a box in its middle holding `lines` in white on blue; `font` is 256 glyphs of
// `cell_height` rows, 8 pixels wide, one byte a row.
pc::Frame with_key_overlay(const pc::Frame& picture, const std::vector<std::string>& lines,
                           const uint8_t* font, int cell_height);

}  // namespace host
