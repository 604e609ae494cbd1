// The window and the sound output, in a library of their own that is loaded the first time one is
// opened: a process that opens neither maps none of the libraries behind them (SDL, the sound
// servers, X11, Wayland).
#pragma once

#include <memory>
#include <string>

#include "host/window_choice.h"
#include "pc/backends.h"
#include "pc/machine.h"

namespace host {

class WindowOutput : public pc::Display, public pc::Input {
  public:
    virtual pc::Audio& audio() = 0;
    // Said in the title after the program's name; empty for none.
    virtual void set_title_note(const std::string& note) = 0;
};

class SoundOutput : public pc::Audio {
  public:
    virtual bool playing() const = 0;
    // Closes the devices once the last sound has played.
    virtual void settle() = 0;
};

// What the library hands out, under the name OUTPUTS_ENTRIES. Nothing is thrown across: the
// library runs the shared C++ library, the program a copy of its own.
struct OutputEntries {
    // Null, with why in `failure`, when the window cannot be opened.
    WindowOutput* (*open_window)(pc::Machine& machine, const WindowChoice& choice, std::string& failure);
    void (*push_drop)(const std::string& host_path);
    SoundOutput* (*open_sound)();
};
inline constexpr const char* OUTPUTS_ENTRIES = "korvanta_outputs";

// Each throws std::runtime_error when the library cannot be loaded or the window opened.
std::unique_ptr<WindowOutput> open_window(pc::Machine& machine, const WindowChoice& choice);
// A file dropped on the window, as the window system would hand it over (a script's way in).
void push_window_drop(const std::string& host_path);
std::unique_ptr<SoundOutput> open_sound_output();

}  // namespace host
