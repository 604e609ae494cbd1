// A virtual X server for window tests, and the few things a test does on it as a user or a window
// manager would: real input through XTEST, the close button's message, a picture of a window.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/backends.h"
#include "support/child_process.h"

namespace test {

// An Xvfb server on a display number it picks itself, with openbox managing its windows as a
// desktop's window manager does (when it is installed); gone with the object.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }  // ":N"; empty when the server did not start
    // The environment a client on this display needs (DISPLAY, no sound card, a folder of settings
    // of its own, so that what a window remembers stays with this display).
    std::vector<std::string> environment() const;
    const std::string& config_home() const { return config_home_; }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
    std::string name_;
    std::string config_home_;
};

// xdotool's --name pattern for a window titled `title`, with or without what follows its " - ".
std::string title_pattern(const std::string& title);

// Runs xdotool on the display with `args` (no --window: its input goes through XTEST); its status.
int xdotool(const VirtualDisplay& display, const std::vector<std::string>& args,
            std::chrono::milliseconds limit = std::chrono::seconds(30));

// Gives the window titled `title` the keyboard focus, then presses `keys` (an xdotool key name, such
// as "ctrl+q") through XTEST; the status of the first call that failed, else 0. Two calls, not one
// chain: a chained key is sent to the searched window with XSendEvent, and a key that closes the
// window would have its release sent to a window that is gone (BadWindow).
int focus_and_key(const VirtualDisplay& display, const std::string& title, const std::string& keys);

// Sends the window titled `title` a WM_DELETE_WINDOW message, as a window manager's close button
// does; false when there is no such window.
bool close_window(const VirtualDisplay& display, const std::string& title);

// Where the window titled `title` is on the screen and its inside's size, as the X server has it.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};
std::optional<Geometry> window_geometry(const VirtualDisplay& display, const std::string& title);
// The whole title of the window whose title starts with `title`.
std::optional<std::string> window_title(const VirtualDisplay& display, const std::string& title);

// What a window manager reads of a window: its smallest size, and whether it carries an icon.
struct WindowHints {
    int min_width = 0;
    int min_height = 0;
    bool icon = false;
};
std::optional<WindowHints> window_hints(const VirtualDisplay& display, const std::string& title);

// The inside of the window titled `title`, read from the X server; nothing when there is none.
std::optional<pc::Frame> capture_window(const VirtualDisplay& display, const std::string& title);

}  // namespace test
