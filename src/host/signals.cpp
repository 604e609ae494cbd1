/*
 * Handlers report to one machine through file-wide state, so a single CloseSignals may live at a
 * time; the constructor sets that state before installing them, and the destructor restores the
 * old handlers before clearing the machine.
 */
#include "host/signals.h"

#include <signal.h>

#include <atomic>

namespace host {

namespace {

constexpr int CLOSE_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<pc::Machine*> target{nullptr};
volatile sig_atomic_t first_signal = 0;
struct sigaction previous[std::size(CLOSE_SIGNALS)];

// Only what is safe in a handler: an atomic store, or the default action of the signal.
void on_signal(int number) {
    if (first_signal != 0) {
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes the default action on return.
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    first_signal = number;
    if (pc::Machine* machine = target.load()) machine->request_close_soon();
}

}  // namespace

CloseSignals::CloseSignals(pc::Machine& machine) {
    first_signal = 0;
    target.store(&machine);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(CLOSE_SIGNALS); ++i) sigaction(CLOSE_SIGNALS[i], &action, &previous[i]);
}

CloseSignals::~CloseSignals() {
    for (size_t i = 0; i < std::size(CLOSE_SIGNALS); ++i) sigaction(CLOSE_SIGNALS[i], &previous[i], nullptr);
    target.store(nullptr);
}

int CloseSignals::received() {
    return first_signal;
}

}  // namespace host
