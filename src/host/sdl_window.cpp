/*
 * Shows the machine's picture in a host window and feeds the window's events back into the
 * machine. present keeps a copy of the last frame and its texture, from which redraw can paint
 * again at any time, scaled to 4:3 with black bars. Events arrive through pump, or through wait
 * while the program idles, and both pass them to handle, which drives keyboard, mouse, sound and
 * the close request. wait also notes when it last ran, and next_pump uses that to choose how soon
 * to look again.
 */
#include "host/sdl_window.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/mouse_driver.h"
#include "pc/sound_service.h"

namespace host {

namespace {

// This size is exactly 4:3, so the window opens without bars.
constexpr int INITIAL_WIDTH = 960;
constexpr int INITIAL_HEIGHT = 720;
// Host events are looked at this often while the program is busy; while it idles, the waits take
// them as they come and the pump is only a safety net.
constexpr pc::Nanoseconds PUMP_PERIOD = 5 * pc::NS_PER_MS;
constexpr pc::Nanoseconds IDLE_PUMP_PERIOD = 50 * pc::NS_PER_MS;

// The largest 4:3 rectangle in the middle of a w x h area.
SDL_Rect letterbox(int w, int h) {
    // Compares w/h with 4/3 without dividing. For 1920 x 1080, 5760 > 4320, so the picture is 1440
    // wide with bars of 240 at the sides; for 960 x 1000, 2880 < 4000 gives a height of 720 and
    // bars of 140 above and below.
    if (w * 3 > h * 4) {
        const int width = h * 4 / 3;
        return {(w - width) / 2, 0, width, h};
    }
    const int height = w * 3 / 4;
    return {0, (h - height) / 2, w, height};
}

[[noreturn]] void sdl_failure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// With no display to reach, SDL falls back to drawing off screen: a window nobody could see or
// close. Only a driver asked for by name may do that.
void refuse_invisible_window() {
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (std::getenv("SDL_VIDEODRIVER") || (driver != "offscreen" && driver != "dummy")) return;
    // This runs inside the constructor, so on the throw no destructor will shut video down; it is
    // done here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(
        "no display to open the window on (is DISPLAY set?); --headless runs without one");
}

}  // namespace

SdlWindow::SdlWindow(pc::Machine& machine) : machine_(machine) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdl_failure("cannot start SDL video");
    refuse_invisible_window();
    // SDL reads this hint when a texture is created, so it must be set before present makes the
    // first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow("Korvanta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, INITIAL_WIDTH,
                               INITIAL_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (!window_) sdl_failure("cannot open a window");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) sdl_failure("cannot draw in the window");
    SDL_ShowCursor(SDL_DISABLE);
    // Without this SDL may send no SDL_TEXTINPUT events, which handle passes to the keyboard along
    // with key presses.
    SDL_StartTextInput();
    redraw();
}

// Goes in reverse order of creation: the texture belongs to the renderer, and the renderer to the
// window.
SdlWindow::~SdlWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const pc::Frame& frame) {
    // An unchanged picture costs only this comparison, with no upload and no repaint.
    if (frame.width == shown_.width && frame.height == shown_.height && frame.pixels == shown_.pixels) return;
    // A texture has a fixed size, so a frame of another size needs a new one.
    if (!texture_ || frame.width != shown_.width || frame.height != shown_.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width, frame.height);
    }
    shown_ = frame;
    // The last argument is the length of a row in bytes, four to a pixel: 2560 for a frame 640
    // wide.
    if (texture_) SDL_UpdateTexture(texture_, nullptr, shown_.pixels.data(), shown_.width * 4);
    redraw();
}

void SdlWindow::redraw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
        int w = 0, h = 0;
        // Measured in the renderer's pixels, which on a high-density display can differ from the
        // window points that move_pointer uses.
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SDL_Rect area = letterbox(w, h);
        SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    }
    SDL_RenderPresent(renderer_);
}

void SdlWindow::pump(pc::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, machine);
    beep_.settle();
}

// The program counts as idling if wait was called less than 5 ms ago: after 3 ms the next pump is
// 50 ms off, after 5 ms it is 5 ms off. `waited_` keeps last_wait_ from being used before the
// first wait.
pc::Nanoseconds SdlWindow::next_pump(pc::Nanoseconds now) const {
    const bool idling = waited_ && now - last_wait_ < PUMP_PERIOD;
    return now + (idling ? IDLE_PUMP_PERIOD : PUMP_PERIOD);
}

// May return before the deadline, as soon as an event has been handled, so that input reaches the
// program without delay.
void SdlWindow::wait(pc::Clock& clock, pc::Nanoseconds deadline) {
    waited_ = true;
    last_wait_ = clock.now();
    if (deadline <= last_wait_) return;
    // SDL waits in whole milliseconds, rounded down here so as not to overshoot: with 16.7 ms
    // left, events are awaited for 16 ms and the clock waits out the remainder.
    const auto ms = static_cast<int>((deadline - last_wait_) / pc::NS_PER_MS);
    SDL_Event event;
    if (ms > 0 && SDL_WaitEventTimeout(&event, ms)) {
        handle(event, machine_);
        pump(machine_);
        return;
    }
    clock.wait_until(deadline);
}

void SdlWindow::handle(const SDL_Event& event, pc::Machine& machine) {
    switch (event.type) {
        case SDL_QUIT:
            machine.request_close();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The texture still holds the last frame, so the picture comes back without a new
                // one from the machine.
                redraw();
            }
            break;
        case SDL_DROPFILE:
            machine.sound().drop(event.drop.file);
            // SDL leaves the dropped file's name to the receiver to free.
            SDL_free(event.drop.file);
            break;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT: {
            // Comes before the key translation, so F12 never reaches the program as a key.
            if (listen_key(event, machine)) break;
            std::vector<BiosKey> pressed;
            keys_.feed(event, pressed);
            for (const BiosKey& k : pressed) press_bios_key(machine.keyboard(), k);
            break;
        }
        case SDL_MOUSEMOTION:
            move_pointer(event.motion.x, event.motion.y, machine);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The pointer is moved first, so the program sees the button change at the place where
            // it happened.
            move_pointer(event.button.x, event.button.y, machine);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT)
                machine.mouse().host_button(pc::MouseButton::Left, down);
            if (event.button.button == SDL_BUTTON_RIGHT)
                machine.mouse().host_button(pc::MouseButton::Right, down);
            if (event.button.button == SDL_BUTTON_MIDDLE)
                machine.mouse().host_button(pc::MouseButton::Middle, down);
            break;
        }
        default:
            break;
    }
}

// Queues a drop that handle treats like one from the desktop. The name is a copy from SDL's
// allocator because handle frees it with SDL_free; if the event is not queued, nobody else will,
// so it is freed here.
void SdlWindow::push_drop(const std::string& host_path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(host_path.c_str());
    if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

bool SdlWindow::listen_key(const SDL_Event& event, pc::Machine& machine) {
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_F12) return false;
    // A held key repeats; without this it would keep switching between stopping and listening.
    // True still swallows the event.
    if (event.key.repeat) return true;
    if (beep_.playing())
        beep_.stop();
    else
        machine.sound().request_listen();
    return true;
}

// Window points to pixels of the current mode.
void SdlWindow::move_pointer(int window_x, int window_y, pc::Machine& machine) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect area = letterbox(w, h);
    // A tiny window, such as 1 x 1, rounds to an empty picture, and the divisions below would be
    // by zero.
    if (area.w <= 0 || area.h <= 0) return;
    const int mode_w = machine.bios_video().width_px();
    const int mode_h = machine.bios_video().height_px();
    // In a 1280 x 720 window the picture is 960 wide and starts at 160, so in a mode 640 wide,
    // window x 640 becomes 480 * 640 / 960 = 320. A pointer over the bars is held at the nearest
    // edge: 100 gives -40, clamped to 0.
    const int x = std::clamp((window_x - area.x) * mode_w / area.w, 0, mode_w - 1);
    const int y = std::clamp((window_y - area.y) * mode_h / area.h, 0, mode_h - 1);
    machine.mouse().host_move(x, y);
}

}  // namespace host
