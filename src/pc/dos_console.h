// The console device behind standard output: bytes go through the BIOS teletype on page 0 as they
// are (the program writes "\r\n" itself). When the machine is set to echo, what was written since
// the screen last changed mode goes to the host's standard output when the machine is switched
// off: what a user would still read on the PC's screen after the program ended, such as "Not
// enough memory.", without the status lines of a screen that is long gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc {

class DosConsole {
  public:
    explicit DosConsole(Machine& machine) : machine_(machine) {}
    ~DosConsole();

    void write(std::string_view bytes);
    // What standard output wrote since the screen last changed mode.
    const std::string& since_mode_set() const { return since_mode_set_; }

  private:
    Machine& machine_;
    std::string since_mode_set_;
    unsigned mode_sets_seen_ = 0;
};

}  // namespace pc
