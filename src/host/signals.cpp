#include "host/signals.h"

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

namespace host {

namespace {

std::atomic<pc::Machine*> target{nullptr};
volatile sig_atomic_t first_signal = 0;
// A signal just before a wait would not end it, so a wait looks for one this often.
constexpr int SIGNAL_LOOK_MS = 100;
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

CloseSignals::CloseSignals(pc::Machine* machine) {
    first_signal = 0;
    target.store(machine);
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

bool readable_unless_closed(int fd) {
    for (;;) {
        if (first_signal != 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, SIGNAL_LOOK_MS);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;  // the read tells the rest
    }
}

}  // namespace host
