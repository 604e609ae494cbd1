/*
 * Acts on the window's own keys and keeps the title bar up to date. host_key decides whether a key
 * is taken and starts its action; a screenshot leaves a notice with an expiry time, which
 * update_title joins with the host's note and drops once it is due.
 */
#include "host/window/sdl_window.h"

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "host/png.h"
#include "host/window/window_title.h"
#include "pc/dos.h"
#include "pc/sound_service.h"

namespace host {

namespace {

bool is_fullscreen_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
}

// How long the title tells where a screenshot went.
constexpr pc::Nanoseconds NOTICE_TIME = 2000 * pc::NS_PER_MS;

bool file_exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

}  // namespace

// An auto-repeat of a taken key does nothing but still returns true, so holding F1 or Alt-Enter
// neither flips the state repeatedly nor leaks the key to the program.
bool SdlWindow::host_key(const SDL_KeyboardEvent& key, pc::Machine& machine) {
    if (overlay_) {
        set_overlay(false);
        return true;
    }
    const SDL_Keycode k = key.keysym.sym;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (is_fullscreen_key(key)) {
        if (!key.repeat) toggle_fullscreen();
    } else if (k == SDLK_F1) {
        if (!key.repeat) set_overlay(true);
    } else if (k == SDLK_F12 && ctrl) {
        // Tested before plain F12, whose branch would otherwise take this key too.
        if (!key.repeat) machine.sound().request_pick();
    } else if (k == SDLK_F12) {
        if (key.repeat) return true;
        if (beep_.playing())
            beep_.stop();
        else
            machine.sound().request_listen();
    } else if (k == SDLK_PRINTSCREEN) {
        if (!key.repeat) take_screenshot(machine);
    } else {
        return false;
    }
    return true;
}

void SdlWindow::take_screenshot(pc::Machine& machine) {
    const std::string name = screenshot_name(std::time(nullptr), file_exists);
    std::string error;
    notice_ = write_png(name, shown_, error, true) ? "saved " + name : "no screenshot: " + error;
    notice_until_ = machine.clock().now() + NOTICE_TIME;
    update_title(machine);
}

void SdlWindow::update_title(pc::Machine& machine) {
    // Zero means no notice is pending. An expired notice leaves the title only when this method
    // next runs.
    if (notice_until_ != 0 && machine.clock().now() >= notice_until_) {
        notice_.clear();
        notice_until_ = 0;
    }
    const std::string notes =
        title_note_.empty() || notice_.empty() ? title_note_ + notice_ : title_note_ + " - " + notice_;
    const std::string title = window_title(machine.dos().files().last_read(), beep_.playing(), notes);
    // An unchanged title is not sent to the window system again.
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlWindow::set_title_note(const std::string& note) {
    title_note_ = note;
    update_title(machine_);
}

void SdlWindow::set_overlay(bool shown) {
    overlay_ = shown;
    // Before the first frame there is no picture to draw, so only the flag changes.
    if (shown_.width > 0) show_picture();
}

}  // namespace host
