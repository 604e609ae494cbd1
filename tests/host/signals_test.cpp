/*
 * Raises real signals to check that host::CloseSignals turns the first into a close request, lets
 * a second kill the process, and restores the earlier handlers when destroyed.
 */
#include "host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

TEST(CloseSignals, TheFirstSignalAsksForTheCloseAndTheHandlersGoWithTheObject) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        pc::Machine machine({});
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        {
            const host::CloseSignals signals(machine);
            // Called without an object, so from SIGINT on, zero also shows that the previous
            // pass's number is gone.
            EXPECT_EQ(host::CloseSignals::received(), 0);
            // raise returns only after the handler has run, so the checks need no wait.
            raise(number);
            EXPECT_TRUE(machine.close_requested()) << number;
            EXPECT_EQ(host::CloseSignals::received(), number);
        }
        struct sigaction after {};
        sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << number;
    }
}

TEST(CloseSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    // The statement runs in a child process; reaching exit(0) would fail the test, as
    // KilledBySignal rejects a normal exit.
    EXPECT_EXIT(
        {
            pc::Machine machine({});
            const host::CloseSignals signals(machine);
            raise(SIGTERM);
            raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
