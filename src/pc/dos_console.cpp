/*
 * Shows each byte on the emulated screen and keeps the same bytes in a buffer, which write()
 * empties at a mode change and the destructor prints on the host.
 */
#include "pc/dos_console.h"

#include <cstdio>

#include "pc/bios_video.h"

namespace pc {

namespace {

constexpr uint8_t CONSOLE_PAGE = 0;
constexpr uint8_t CONSOLE_COLOUR = 7;

}  // namespace

DosConsole::~DosConsole() {
    if (!machine_.config().echo_stdout || since_mode_set_.empty()) return;
    std::string text;
    for (char ch : since_mode_set_)
        if (ch != '\r') text += ch;
    if (text.find_first_not_of(" \n") == std::string::npos) return;
    if (text.back() != '\n') text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void DosConsole::write(std::string_view bytes) {
    for (char ch : bytes)
        machine_.bios_video().teletype(static_cast<uint8_t>(ch), CONSOLE_PAGE, CONSOLE_COLOUR);
    // Tested before the append, so text written after a mode change starts the new buffer instead
    // of being cleared with the old one.
    if (machine_.bios_video().mode_sets() != mode_sets_seen_) {
        mode_sets_seen_ = machine_.bios_video().mode_sets();
        since_mode_set_.clear();
    }
    since_mode_set_.append(bytes);
}

}  // namespace pc
