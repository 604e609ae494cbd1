// The entries of the window and sound output library, which the program loads when it first opens
// either (host/outputs.h).
#include "host/outputs.h"
#include "host/sound/sdl_beep.h"
#include "host/window/sdl_window.h"

namespace host {

namespace {

class LoadedWindow final : public WindowOutput {
  public:
    LoadedWindow(pc::Machine& machine, const WindowChoice& choice) : window_(machine, choice) {}
    void present(const pc::Frame& frame) override { window_.present(frame); }
    void pump(pc::Machine& machine) override { window_.pump(machine); }
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override { return window_.next_pump(now); }
    void wait(pc::Clock& clock, pc::Nanoseconds deadline, const pc::WaitLines& lines) override {
        window_.wait(clock, deadline, lines);
    }
    pc::Audio& audio() override { return window_.audio(); }
    void set_title_note(const std::string& note) override { window_.set_title_note(note); }

  private:
    SdlWindow window_;
};

class LoadedSound final : public SoundOutput {
  public:
    void beep(unsigned frequency_hz, unsigned duration_ms) override { beep_.beep(frequency_hz, duration_ms); }
    bool play(const std::vector<int16_t>& values, unsigned rate) override { return beep_.play(values, rate); }
    bool playing() const override { return beep_.playing(); }
    void settle() override { beep_.settle(); }

  private:
    SdlBeep beep_;
};

WindowOutput* open_loaded_window(pc::Machine& machine, const WindowChoice& choice) {
    return new LoadedWindow(machine, choice);
}

SoundOutput* open_loaded_sound() {
    return new LoadedSound;
}

}  // namespace

}  // namespace host

extern "C" {
__attribute__((visibility("default"))) extern const host::OutputEntries korvanta_outputs;
const host::OutputEntries korvanta_outputs = {host::open_loaded_window, host::SdlWindow::push_drop,
                                              host::open_loaded_sound};
}
