#include "host/window/sdl_window.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/host_wait.h"
#include "host/window/key_overlay.h"
#include "host/window/window_icon.h"
#include "host/window/x11_connection.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/fonts.h"
#include "pc/mouse_driver.h"
#include "pc/sound_service.h"

namespace host {

namespace {

constexpr int MINIMUM_WIDTH = 640;
constexpr int MINIMUM_HEIGHT = 480;
// Host events are looked at this often while the program is busy; while it idles, the waits take
// them as they come and the pump is only a safety net. Both count from the last pump.
constexpr pc::Nanoseconds PUMP_PERIOD = 5 * pc::NS_PER_MS;
constexpr pc::Nanoseconds IDLE_PUMP_PERIOD = 50 * pc::NS_PER_MS;
// The longest a quick click's release waits for a program that looks at no button.
constexpr pc::Nanoseconds HELD_RELEASE_LIMIT = 500 * pc::NS_PER_MS;
// Room for the frame a window manager puts around the window, on top of its inside.
constexpr int FRAME_ALLOWANCE = 64;
constexpr int CELL_HEIGHT_14 = 14, CELL_HEIGHT_8 = 8, TALL_SCREEN = 350;

[[noreturn]] void sdl_failure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

[[noreturn]] void no_display() {
    throw std::runtime_error(
        "no display to open the window on (is DISPLAY set?); --headless runs without one");
}

// With neither an X display nor a Wayland one named there is nothing to open a window on, and
// SDL's look for one only prints its own complaints first.
void refuse_missing_display() {
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || value[0] == '\0';
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) no_display();
}

// With no display to reach, SDL falls back to drawing off screen: a window nobody could see or
// close. Only a driver asked for by name may do that.
void refuse_invisible_window() {
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (std::getenv("SDL_VIDEODRIVER") || (driver != "offscreen" && driver != "dummy")) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    no_display();
}

SDL_Rect work_area() {
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    return area;
}

// A place remembered on a screen that has since gone is no place to open at.
bool on_desktop(const WindowMemory& m, const SDL_Rect& area) {
    return m.x >= area.x && m.y >= area.y && m.x + m.width <= area.x + area.w &&
           m.y + m.height <= area.y + area.h;
}

// The last run's window, with what the command line gave in its place; else the largest crisp
// size on this desktop, centred.
WindowMemory first_window(const WindowChoice& choice, const std::string& path) {
    const SDL_Rect area = work_area();
    const Box size = starting_size(area.w, area.h - FRAME_ALLOWANCE);
    WindowMemory m{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                   static_cast<int>(SDL_WINDOWPOS_CENTERED),
                   size.w,
                   size.h,
                   choice.fullscreen,
                   choice.scaling};
    if (const std::optional<WindowMemory> last = recall_window(path)) m = *last;
    if (choice.scaling_given) m.scaling = choice.scaling;
    if (choice.fullscreen_given) m.fullscreen = choice.fullscreen;
    m.width = std::max(m.width, MINIMUM_WIDTH);
    m.height = std::max(m.height, MINIMUM_HEIGHT);
    if (!on_desktop(m, area)) m.x = m.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    return m;
}

// A motion outside the picture keeps the pointer at its edge; a press there is not on the screen.
std::optional<Pixel> pointer_pixel(int x, int y, const Box& area, int mode_w, int mode_h, bool clamp) {
    if (clamp && area.w > 0 && area.h > 0) {
        x = std::clamp(x, area.x, area.x + area.w - 1);
        y = std::clamp(y, area.y, area.y + area.h - 1);
    }
    return pixel_under(x, y, area, mode_w, mode_h);
}

}  // namespace

SdlWindow::SdlWindow(pc::Machine& machine, const WindowChoice& choice)
    : machine_(machine), memory_path_(window_memory_path()) {
    refuse_missing_display();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdl_failure("cannot start SDL video");
    refuse_invisible_window();
    windowed_ = first_window(choice, memory_path_);
    scaling_ = windowed_.scaling;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (windowed_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ =
        SDL_CreateWindow("Korvanta", windowed_.x, windowed_.y, windowed_.width, windowed_.height, flags);
    if (!window_) sdl_failure("cannot open a window");
    set_window_icon(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) sdl_failure("cannot draw in the window");
    // Sharp scaling draws through a texture; a renderer that cannot has only the smooth step.
    if (scaling_ == Scaling::Sharp && !SDL_RenderTargetSupported(renderer_)) scaling_ = Scaling::Linear;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    events_fd_ = x11_connection(window_);
    overlay_lines_ = key_overlay_lines(machine.config().environment);
    title_ = "Korvanta";
    redraw();
}

SdlWindow::~SdlWindow() {
    if (window_) {
        windowed_.fullscreen = note_windowed_place();
        windowed_.scaling = scaling_;
        remember_window(memory_path_, windowed_);
    }
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::present(const pc::Frame& frame) {
    if (frame.width == shown_.width && frame.height == shown_.height && frame.pixels == shown_.pixels) return;
    shown_ = frame;
    show_picture();
}

// The picture, or the list of the window's keys over it, into the texture the window draws from.
void SdlWindow::show_picture() {
    int had_w = 0, had_h = 0;
    if (texture_) SDL_QueryTexture(texture_, nullptr, nullptr, &had_w, &had_h);
    if (!texture_ || had_w != shown_.width || had_h != shown_.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     shown_.width, shown_.height);
        if (texture_) {
            SDL_SetTextureScaleMode(texture_,
                                    scaling_ == Scaling::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
    }
    if (!texture_) return;
    if (overlay_) {
        const pc::Fonts& fonts = machine_.fonts();
        const bool tall = shown_.height >= TALL_SCREEN;
        const pc::Frame told =
            with_key_overlay(shown_, overlay_lines_, tall ? fonts.glyphs_8x14() : fonts.glyphs_8x8(),
                             tall ? CELL_HEIGHT_14 : CELL_HEIGHT_8);
        SDL_UpdateTexture(texture_, nullptr, told.pixels.data(), told.width * 4);
    } else {
        SDL_UpdateTexture(texture_, nullptr, shown_.pixels.data(), shown_.width * 4);
    }
    redraw();
}

// The 4:3 rectangle the picture fills, in renderer pixels (more than window points on a HiDPI screen).
Box SdlWindow::shown_area() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return letterbox(w, h);
}

// Sharp: each pixel repeated to the next whole multiple at or above `area`, the smooth step to the
// exact size left to the last copy. Otherwise the picture itself.
SDL_Texture* SdlWindow::scaled_picture(const Box& area) {
    if (scaling_ != Scaling::Sharp) return texture_;
    const Multiple m = sharp_multiple(shown_.width, shown_.height, area.w, area.h);
    // At a multiple of one the smooth step is all there is to do: no pass through a target.
    SDL_SetTextureScaleMode(texture_, m.x == 1 && m.y == 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (m.x == 1 && m.y == 1) return texture_;
    const int w = shown_.width * m.x, h = shown_.height * m.y;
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
    const Box area = shown_area();
    SDL_Texture* picture = texture_ && area.w > 0 && area.h > 0 ? scaled_picture(area) : nullptr;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect to{area.x, area.y, area.w, area.h};
    if (picture) SDL_RenderCopy(renderer_, picture, nullptr, &to);
    SDL_RenderPresent(renderer_);
}

// SDL takes no smallest size for a fullscreen window: it is given again on the way out.
void SdlWindow::keep_minimum_size() {
    SDL_SetWindowMinimumSize(window_, MINIMUM_WIDTH, MINIMUM_HEIGHT);
}

// Out of fullscreen the window takes the size it had, or would have had, and its place, centred
// when it never had one of its own.
void SdlWindow::toggle_fullscreen() {
    const bool full = note_windowed_place();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        keep_minimum_size();
        place_window(windowed_);
    }
    redraw();
}

// Out of fullscreen, the window's place and size, to give back and to remember. True in fullscreen.
bool SdlWindow::note_windowed_place() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    }
    return full;
}

void SdlWindow::place_window(const WindowMemory& memory) {
    SDL_SetWindowSize(window_, memory.width, memory.height);
    if (on_desktop(memory, work_area()))
        SDL_SetWindowPosition(window_, memory.x, memory.y);
    else
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SdlWindow::pump(pc::Machine& machine) {
    last_pump_ = machine.clock().now();
    release_held_release();
    SDL_Event event;
    while (!held_release_ && SDL_PollEvent(&event)) handle(event, machine);
    beep_.settle();
    update_title(machine);
}

pc::Nanoseconds SdlWindow::next_pump(pc::Nanoseconds now) const {
    // The time runs ahead of the host's by up to a slice between two waits, and each wait pumps
    // first: a program that waits once a slice is idling, not busy.
    const bool idling = now - waited_until_ < pc::RealClock::SLICE + PUMP_PERIOD;
    pc::Nanoseconds next = std::max(now, last_pump_ + (idling ? IDLE_PUMP_PERIOD : PUMP_PERIOD));
    if (notice_until_ != 0) next = std::min(next, std::max(now, notice_until_));
    return next;
}

// The held release once the program has looked at the button down, or after HELD_RELEASE_LIMIT
// when it looks at no button (a key wait): a button is never left down. True when given.
bool SdlWindow::release_held_release() {
    if (!held_release_) return false;
    const bool looked = machine_.program_clis() != clis_at_press_;
    if (!looked && machine_.clock().now() - held_since_ < HELD_RELEASE_LIMIT) return false;
    const SDL_Event release = *std::exchange(held_release_, std::nullopt);
    unseen_presses_ = 0;
    handle(release, machine_);
    return true;
}

// The pump before the wait empties the queues, so that the wait wakes only for what comes next.
// A release given to the program ends the wait at once, so that it sees the button up.
void SdlWindow::wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) {
    if (release_held_release()) {
        pump(machine_);
        return;
    }
    pump(machine_);
    if (events_fd_ >= 0) {
        if (wait_readable(clock, deadline, {events_fd_, lines.midi, lines.terminal})) pump(machine_);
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
            if (host_key(event.key, machine)) {
                keys_.swallow();
                break;
            }
            [[fallthrough]];
        case SDL_TEXTINPUT: {
            std::vector<BiosKey> pressed;
            keys_.feed(event, pressed);
            for (const BiosKey& k : pressed) press_bios_key(machine.keyboard(), k);
            break;
        }
        case SDL_MOUSEMOTION:
            if (const std::optional<Pixel> p = pixel_at(event.motion.x, event.motion.y, true))
                machine.mouse().host_move(p->x, p->y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            button(event.button, machine);
            break;
        default:
            break;
    }
}

// Buttons by SDL's numbers (1 left, 2 middle, 3 right) as the mouse driver names them.
void SdlWindow::button(const SDL_MouseButtonEvent& event, pc::Machine& machine) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    const unsigned bit = SDL_BUTTON(event.button);
    if (down && overlay_) {
        set_overlay(false);
        return;
    }
    if (!down && (unseen_presses_ & bit) && machine.program_clis() == clis_at_press_) {
        held_release_ = SDL_Event{};
        held_release_->button = event;
        held_since_ = machine.clock().now();
        return;
    }
    const std::optional<Pixel> p = pixel_at(event.x, event.y, !down);
    if (down && !p) return;
    if (p) machine.mouse().host_move(p->x, p->y);
    if (down) {
        unseen_presses_ = machine.program_clis() == clis_at_press_ ? unseen_presses_ | bit : bit;
        clis_at_press_ = machine.program_clis();
    }
    if (!down) unseen_presses_ &= ~bit;
    if (event.button == SDL_BUTTON_LEFT) machine.mouse().host_button(pc::MouseButton::Left, down);
    if (event.button == SDL_BUTTON_RIGHT) machine.mouse().host_button(pc::MouseButton::Right, down);
    if (event.button == SDL_BUTTON_MIDDLE) machine.mouse().host_button(pc::MouseButton::Middle, down);
}

void SdlWindow::push_drop(const std::string& host_path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(host_path.c_str());
    if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

// Window points to renderer pixels, then through the picture's rectangle to pixels of the mode.
std::optional<Pixel> SdlWindow::pixel_at(int window_x, int window_y, bool clamp) const {
    int w = 0, h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (w <= 0 || h <= 0) return std::nullopt;
    return pointer_pixel(window_x * out_w / w, window_y * out_h / h, shown_area(),
                         machine_.bios_video().width_px(), machine_.bios_video().height_px(), clamp);
}

}  // namespace host
