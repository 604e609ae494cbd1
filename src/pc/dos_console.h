// The console device behind standard output: bytes go through the BIOS teletype on page 0 as they
// are (the program writes "\r\n" itself), and, when the machine is set to echo, to the host's
// standard output too.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace pc {

class DosConsole {
  public:
    explicit DosConsole(Machine& machine) : machine_(machine) {}

    void write(std::string_view bytes);

  private:
    Machine& machine_;
};

}  // namespace pc
