/*
 * Keeps the picture and text cells of the screen that a text mode is about to replace, and writes
 * them to files when asked. The mode watcher calls keep(), each time replacing what was held;
 * write() takes the present screen if nothing was kept. An empty file name skips its half.
 */
#include "host/script/end_screen.h"

#include <cstdio>

#include "host/png.h"
#include "host/script/headless.h"
#include "host/script/screen_reader.h"
#include "pc/bios_video.h"

namespace host {

EndScreen::EndScreen(pc::Machine& machine, std::string screenshot, std::string dump)
    : machine_(machine), screenshot_(std::move(screenshot)), dump_(std::move(dump)) {
    if (screenshot_.empty() && dump_.empty()) return;
    machine_.bios_video().watch_mode_sets([this](const pc::VideoModeFacts& next) {
        if (!next.graphics) keep();
    });
}

EndScreen::~EndScreen() {
    // The watcher holds `this`, so it must not outlive the object.
    machine_.bios_video().watch_mode_sets(nullptr);
}

void EndScreen::keep() {
    if (!screenshot_.empty()) picture_ = machine_.render(true);
    if (!dump_.empty()) cells_ = ScreenReader(machine_).dump();
    kept_ = true;
}

bool EndScreen::write() {
    if (!kept_) keep();
    bool ok = true;
    std::string error;
    if (!dump_.empty() && !save_text(dump_, cells_, error)) {
        std::fprintf(stderr, "korvanta: %s\n", error.c_str());
        ok = false;
    }
    if (!screenshot_.empty() && !write_png(screenshot_, picture_, error)) {
        std::fprintf(stderr, "korvanta: %s\n", error.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace host
