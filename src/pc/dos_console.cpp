#include "pc/dos_console.h"

#include <iostream>

#include "pc/bios_video.h"

namespace pc {

namespace {

constexpr uint8_t CONSOLE_PAGE = 0;
constexpr uint8_t CONSOLE_COLOUR = 7;

}  // namespace

void DosConsole::write(std::string_view bytes) {
    for (char ch : bytes)
        machine_.bios_video().teletype(static_cast<uint8_t>(ch), CONSOLE_PAGE, CONSOLE_COLOUR);
    if (machine_.config().echo_stdout)
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
}

}  // namespace pc
