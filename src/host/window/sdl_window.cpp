#include "host/window/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_wait.h"
#include "host/window/window_icon.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/mouse_driver.h"
#include "pc/sound_service.h"

namespace host {

namespace {

constexpr const char* TITLE = "Korvanta";

constexpr int INITIAL_WIDTH = 960;
constexpr int INITIAL_HEIGHT = 720;
constexpr int MINIMUM_WIDTH = 640;
constexpr int MINIMUM_HEIGHT = 480;
// Host events are looked at this often while the program is busy; while it idles, the waits take
// them as they come and the pump is only a safety net. Both count from the last pump.
constexpr pc::Nanoseconds PUMP_PERIOD = 5 * pc::NS_PER_MS;
constexpr pc::Nanoseconds IDLE_PUMP_PERIOD = 50 * pc::NS_PER_MS;

// The largest 4:3 rectangle in the middle of a w x h area.
SDL_Rect letterbox(int w, int h) {
    if (w * 3 > h * 4) {
        const int width = h * 4 / 3;
        return {(w - width) / 2, 0, width, h};
    }
    const int height = w * 3 / 4;
    return {0, (h - height) / 2, w, height};
}

bool is_fullscreen_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
}

[[noreturn]] void sdl_failure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// With no display to reach, SDL falls back to drawing off screen: a window nobody could see or
// close. Only a driver asked for by name may do that.
void refuse_invisible_window() {
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (std::getenv("SDL_VIDEODRIVER") || (driver != "offscreen" && driver != "dummy")) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(
        "no display to open the window on (is DISPLAY set?); --headless runs without one");
}

// The X server's connection, which turns readable when an event comes; -1 on another video driver.
int event_descriptor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace

SdlWindow::SdlWindow(pc::Machine& machine, const WindowChoice& choice)
    : machine_(machine), scaling_(choice.scaling) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdl_failure("cannot start SDL video");
    refuse_invisible_window();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (choice.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, INITIAL_WIDTH,
                               INITIAL_HEIGHT, flags);
    if (!window_) sdl_failure("cannot open a window");
    set_window_icon(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) sdl_failure("cannot draw in the window");
    // Sharp scaling draws through a texture; a renderer that cannot has only the smooth step.
    if (scaling_ == Scaling::Sharp && !SDL_RenderTargetSupported(renderer_)) scaling_ = Scaling::Linear;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    events_fd_ = event_descriptor(window_);
    redraw();
}

SdlWindow::~SdlWindow() {
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const pc::Frame& frame) {
    if (frame.width == shown_.width && frame.height == shown_.height && frame.pixels == shown_.pixels) return;
    if (!texture_ || frame.width != shown_.width || frame.height != shown_.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width, frame.height);
        if (texture_) {
            SDL_SetTextureScaleMode(texture_,
                                    scaling_ == Scaling::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
    }
    shown_ = frame;
    if (texture_) SDL_UpdateTexture(texture_, nullptr, shown_.pixels.data(), shown_.width * 4);
    redraw();
}

// The 4:3 rectangle the picture fills, in renderer pixels (more than window points on a HiDPI screen).
SDL_Rect SdlWindow::shown_area() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return letterbox(w, h);
}

// Sharp: the picture at the largest whole multiple that fits `area`, pixels copied as they are; the
// smooth step to the exact size is left to the last copy. Otherwise the picture itself.
SDL_Texture* SdlWindow::scaled_picture(const SDL_Rect& area) {
    if (scaling_ != Scaling::Sharp) return texture_;
    const int factor = std::min(area.w / shown_.width, area.h / shown_.height);
    // Below a multiple of two the smooth step is all there is to do: no pass through a target.
    SDL_SetTextureScaleMode(texture_, factor < 2 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (factor < 2) return texture_;
    const int w = shown_.width * factor, h = shown_.height * factor;
    int had_w = 0, had_h = 0;
    if (upscaled_) SDL_QueryTexture(upscaled_, nullptr, nullptr, &had_w, &had_h);
    if (!upscaled_ || had_w != w || had_h != h) {
        if (upscaled_) SDL_DestroyTexture(upscaled_);
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!upscaled_) return texture_;
        SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(renderer_, upscaled_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return upscaled_;
}

void SdlWindow::redraw() {
    const SDL_Rect area = shown_area();
    SDL_Texture* picture = texture_ && area.w > 0 && area.h > 0 ? scaled_picture(area) : nullptr;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture) SDL_RenderCopy(renderer_, picture, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

// SDL takes no smallest size for a fullscreen window: it is given again on the way out.
void SdlWindow::keep_minimum_size() {
    SDL_SetWindowMinimumSize(window_, MINIMUM_WIDTH, MINIMUM_HEIGHT);
}

void SdlWindow::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) keep_minimum_size();
    redraw();
}

void SdlWindow::pump(pc::Machine& machine) {
    last_pump_ = machine.clock().now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, machine);
    beep_.settle();
}

pc::Nanoseconds SdlWindow::next_pump(pc::Nanoseconds now) const {
    // The time runs ahead of the host's by up to a slice between two waits, and each wait pumps
    // first: a program that waits once a slice is idling, not busy.
    const bool idling = now - waited_until_ < pc::RealClock::SLICE + PUMP_PERIOD;
    return std::max(now, last_pump_ + (idling ? IDLE_PUMP_PERIOD : PUMP_PERIOD));
}

// The pump before the wait empties the queues, so that the wait wakes only for what comes next.
void SdlWindow::wait(pc::Clock& clock, pc::Nanoseconds deadline, int line) {
    pump(machine_);
    if (events_fd_ >= 0) {
        if (wait_readable(clock, deadline, {events_fd_, line})) pump(machine_);
    } else {
        wait_for_event(clock, deadline);
    }
    waited_until_ = clock.now();
}

// Without the X connection to watch: SDL's own wait for whole milliseconds, the rest slept.
void SdlWindow::wait_for_event(pc::Clock& clock, pc::Nanoseconds deadline) {
    const auto ms = static_cast<int>(clock.real_time_to(deadline) / pc::NS_PER_MS);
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
            // Given before the window is mapped, the smallest size is lost on the way.
            if (event.window.event == SDL_WINDOWEVENT_SHOWN) keep_minimum_size();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw();
            }
            break;
        case SDL_DROPFILE:
            machine.sound().drop(event.drop.file);
            SDL_free(event.drop.file);
            break;
        case SDL_RENDER_TARGETS_RESET:
            redraw();
            break;
        case SDL_KEYDOWN:
            if (is_fullscreen_key(event.key)) {
                if (!event.key.repeat) toggle_fullscreen();
                break;
            }
            [[fallthrough]];
        case SDL_TEXTINPUT: {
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

void SdlWindow::push_drop(const std::string& host_path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(host_path.c_str());
    if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

bool SdlWindow::listen_key(const SDL_Event& event, pc::Machine& machine) {
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_F12) return false;
    if (event.key.repeat) return true;
    if (beep_.playing())
        beep_.stop();
    else
        machine.sound().request_listen();
    return true;
}

// Window points to renderer pixels, then through the picture's rectangle to pixels of the mode.
void SdlWindow::move_pointer(int window_x, int window_y, pc::Machine& machine) {
    int w = 0, h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect area = shown_area();
    if (w <= 0 || h <= 0 || area.w <= 0 || area.h <= 0) return;
    const int px = window_x * out_w / w, py = window_y * out_h / h;
    const int mode_w = machine.bios_video().width_px();
    const int mode_h = machine.bios_video().height_px();
    const int x = std::clamp((px - area.x) * mode_w / area.w, 0, mode_w - 1);
    const int y = std::clamp((py - area.y) * mode_h / area.h, 0, mode_h - 1);
    machine.mouse().host_move(x, y);
}

void SdlWindow::set_title_note(const std::string& note) {
    const std::string title = note.empty() ? TITLE : std::string(TITLE) + " - " + note;
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace host
