// The program's screen in a resizable SDL window, shown at 4:3 with bars where the window's shape
// differs; the host's keyboard and pointer drive the emulated PC's, and its beeps are heard.
// Alt-Enter switches fullscreen on and off and never reaches the program.
#pragma once

#include <SDL.h>

#include <string>

#include "host/bios_keys.h"
#include "host/sound/sdl_beep.h"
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

class SdlWindow final : public pc::Display, public pc::Input {
  public:
    // Throws std::runtime_error when no window can be opened.
    SdlWindow(pc::Machine& machine, const WindowChoice& choice);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void present(const pc::Frame& frame) override;
    pc::Audio& audio() { return beep_; }

    // The window's title: "Korvanta", then `note` after a dash when there is one.
    void set_title_note(const std::string& note);

    // A file dropped on the window, as the window system would hand it over (a test's way in).
    static void push_drop(const std::string& host_path);

    void pump(pc::Machine& machine) override;
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override;
    // Sleeps until an event, a byte on the MIDI line or the deadline, and takes what arrives at
    // once, so a program idling at its main loop costs next to nothing and needs no periodic pump.
    void wait(pc::Clock& clock, pc::Nanoseconds deadline, int line) override;

  private:
    void handle(const SDL_Event& event, pc::Machine& machine);
    void move_pointer(int window_x, int window_y, pc::Machine& machine);
    // F12: the sample in memory is played, or the playing stopped; the PC never sees the key.
    bool listen_key(const SDL_Event& event, pc::Machine& machine);
    void wait_for_event(pc::Clock& clock, pc::Nanoseconds deadline);
    SDL_Rect shown_area() const;
    SDL_Texture* scaled_picture(const SDL_Rect& area);
    void redraw();
    void toggle_fullscreen();
    void keep_minimum_size();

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
    SdlBeep beep_;
};

}  // namespace host
