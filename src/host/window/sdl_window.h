// The program's screen in a resizable SDL window, shown at 4:3 with bars where the window's shape
// differs; the host's keyboard and pointer drive the emulated PC's, and its beeps are heard.
// The window's own keys never reach the program: F1 (a list of them over the picture), Alt-Enter
// (fullscreen), F12 (listen), Ctrl-F12 (pick a sound file), Print Screen (a PNG of the screen).
// It remembers its place, size, fullscreen and scaling from one run to the next.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "host/bios_keys.h"
#include "host/outputs.h"
#include "host/sound/sdl_beep.h"
#include "host/window/window_layout.h"
#include "host/window/window_memory.h"
#include "host/window_choice.h"
#include "pc/machine.h"

namespace host {

// Ends SDL when the window's life is over, whatever part of it was started. The close signals are
// the host's own: SDL's handlers would only queue an event nobody reads while the program is busy.
struct SdlLibrary {
    SdlLibrary() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
    ~SdlLibrary() { SDL_Quit(); }
};

class SdlWindow final : public WindowOutput {
  public:
    // Throws std::runtime_error when no window can be opened.
    SdlWindow(pc::Machine& machine, const WindowChoice& choice);
    // Remembers the window's place and size for the next run.
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void present(const pc::Frame& frame) override;
    pc::Audio& audio() override { return beep_; }

    // A note of the host's for the title, after the sample's name; empty: none.
    void set_title_note(const std::string& note) override;

    // A file dropped on the window, as the window system would hand it over (a test's way in).
    static void push_drop(const std::string& host_path);

    void pump(pc::Machine& machine) override;
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override;
    // Sleeps until an event, a byte on one of the descriptors or the deadline, and takes what
    // arrives at once, so a program idling costs next to nothing and needs no periodic pump.
    void wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) override;

  private:
    void handle(const SDL_Event& event, pc::Machine& machine);
    // A key of the window's own, or any key while the list of them shows: true when taken.
    bool host_key(const SDL_KeyboardEvent& key, pc::Machine& machine);
    void button(const SDL_MouseButtonEvent& event, pc::Machine& machine);
    std::optional<Pixel> pixel_at(int window_x, int window_y, bool clamp) const;
    void wait_for_event(pc::Clock& clock, pc::Nanoseconds deadline);
    bool release_held_release();
    Box shown_area() const;
    SDL_Texture* scaled_picture(const Box& area);
    void show_picture();
    void redraw();
    void toggle_fullscreen();
    bool note_windowed_place();
    void keep_minimum_size();
    void place_window(const WindowMemory& memory);
    void take_screenshot(pc::Machine& machine);
    void update_title(pc::Machine& machine);
    void set_overlay(bool shown);

    SdlLibrary sdl_;  // first made, last gone
    pc::Machine& machine_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* upscaled_ = nullptr;  // the picture at a whole multiple, for sharp scaling
    Scaling scaling_;
    pc::Frame shown_;
    KeyTranslator keys_;
    int events_fd_ = -1;
    pc::Nanoseconds last_pump_ = 0;
    pc::Nanoseconds waited_until_ = 0;
    // A release that came before the program looked at its press: it is given the release once it
    // has looked (its CLI count moved), so that it sees the button down, however quick the click.
    std::optional<SDL_Event> held_release_;
    pc::Nanoseconds held_since_ = 0;
    unsigned unseen_presses_ = 0;  // SDL button bits pressed since the program last looked
    uint32_t clis_at_press_ = 0;
    std::string memory_path_;
    WindowMemory windowed_;  // the place and size out of fullscreen
    bool overlay_ = false;
    std::vector<std::string> overlay_lines_;
    std::string title_;
    std::string notice_;
    std::string title_note_;  // what the host has to say of itself (a MIDI interface gone)
    pc::Nanoseconds notice_until_ = 0;
    SdlBeep beep_;
};

}  // namespace host
