// SIGTERM, SIGINT and SIGHUP take the window's close path: the first asks the machine to close, so
// the program ends through its own Quit wherever it is; a second ends the process at once.
#pragma once

#include "pc/machine.h"

namespace host {

class CloseSignals {
  public:
    // Takes the three signals for `machine` until destroyed, then puts back what was there.
    explicit CloseSignals(pc::Machine& machine);
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // The signal that asked for the close; 0 when none came.
    static int received();
};

}  // namespace host
