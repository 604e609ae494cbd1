// What the window's title bar says, and the names of the screenshots it writes.
#pragma once

#include <ctime>
#include <string>

namespace host {

// "Korvanta", then the sample in memory by its file name, "playing" while it plays, and a notice.
std::string window_title(const std::string& sample, bool playing, const std::string& notice);

// korvanta-YYYYMMDD-HHMMSS.png for the local time `when`; `-2`, `-3`, ... before the extension
// when `taken` says the name is already taken.
std::string screenshot_name(std::time_t when, bool (*taken)(const std::string& name));

}  // namespace host
