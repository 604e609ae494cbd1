// SIGTERM, SIGINT and SIGHUP take the window's close path: the first asks the machine to close, so
// the program ends through its own Quit wherever it is; a second ends the process at once.
#pragma once

#include <signal.h>

#include "pc/machine.h"

namespace host {

// The signals that ask the program to end.
inline constexpr int CLOSE_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

class CloseSignals {
  public:
    // Takes the three signals for `machine` until destroyed, then puts back what was there.
    explicit CloseSignals(pc::Machine& machine) : CloseSignals(&machine) {}
    // The same before there is a machine: a signal is only noted.
    CloseSignals() : CloseSignals(nullptr) {}
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // The signal that asked for the close; 0 when none came.
    static int received();

  private:
    explicit CloseSignals(pc::Machine* machine);
};

// Waits until `fd` has something to read or has ended; false when a close signal came first.
bool readable_unless_closed(int fd);

}  // namespace host
