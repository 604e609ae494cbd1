// The entries of the window and sound output library, which the program loads when it first opens
// either (host/outputs.h).
#include "host/outputs.h"

#include <exception>
#include <string>

#include "host/sound/sdl_beep.h"
#include "host/window/sdl_window.h"

namespace host {

namespace {

WindowOutput* open_loaded_window(pc::Machine& machine, const WindowChoice& choice, std::string& failure) {
    try {
        return new SdlWindow(machine, choice);
    } catch (const std::exception& e) {
        failure = e.what();
        return nullptr;
    }
}

SoundOutput* open_loaded_sound() {
    return new SdlBeep;
}

}  // namespace

}  // namespace host

extern "C" {
__attribute__((visibility("default"))) extern const host::OutputEntries korvanta_outputs;
const host::OutputEntries korvanta_outputs = {host::open_loaded_window, host::SdlWindow::push_drop,
                                              host::open_loaded_sound};
}
