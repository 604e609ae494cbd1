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

// An Xvfb server on a display number it picks itself; gone with the object.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24");
    const std::string& name() const { return name_; }  // ":N"; empty when the server did not start
    // The environment a client on this display needs (DISPLAY, no sound card).
    std::vector<std::string> environment() const;

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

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
