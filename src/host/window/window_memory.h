// What the window remembers of itself between runs: its place, size, fullscreen and scaling, in a
// small file of its own. Nothing of the program is kept: it saves nothing, as it never did.
#pragma once

#include <optional>
#include <string>

#include "host/window_choice.h"

namespace host {

struct WindowMemory {
    int x = 0, y = 0, width = 0, height = 0;  // the window's place and size when not fullscreen
    bool fullscreen = false;
    Scaling scaling = Scaling::Sharp;
};

// $XDG_CONFIG_HOME/korvanta/window, or ~/.config/korvanta/window; empty when neither is known.
std::string window_memory_path();

// None when there is no such file or it is not one of ours; a bad line is passed over.
std::optional<WindowMemory> recall_window(const std::string& path);

// Written beside the old file and renamed over it, so a run that dies mid-write leaves the last
// good one. False when it cannot be written.
bool remember_window(const std::string& path, const WindowMemory& memory);

}  // namespace host
