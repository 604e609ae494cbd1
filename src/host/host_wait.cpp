/*
 * Sleeps in ppoll until a descriptor is ready or the deadline, converted from the machine's clock
 * to real time, has passed.
 */
#include "host/host_wait.h"

#include <poll.h>

#include <cstddef>
#include <ctime>

namespace host {

namespace {

constexpr size_t MOST_DESCRIPTORS = 4;
constexpr pc::Nanoseconds NEVER = UINT64_MAX;

}  // namespace

bool wait_readable(pc::Clock& clock, pc::Nanoseconds deadline, std::initializer_list<int> descriptors) {
    pollfd watched[MOST_DESCRIPTORS];
    nfds_t count = 0;
    for (int fd : descriptors) {
        if (fd >= 0 && count < MOST_DESCRIPTORS) watched[count++] = {fd, POLLIN, 0};
    }
    const pc::Nanoseconds left = deadline == NEVER ? NEVER : clock.real_time_to(deadline);
    // A deadline already reached answers false without looking at the descriptors.
    if (left == 0) return false;
    const timespec timeout = {static_cast<time_t>(left / 1'000'000'000),
                              static_cast<long>(left % 1'000'000'000)};
    // A null timeout waits without limit; a time-out and an interrupting signal both give false.
    return ppoll(watched, count, left == NEVER ? nullptr : &timeout, nullptr) > 0;
}

}  // namespace host
