// The host's one way to sleep while the machine idles: until a deadline on the machine's clock,
// or until a descriptor has something to read.
#pragma once

#include <initializer_list>

#include "pc/clock.h"

namespace host {

// Negative descriptors are left out. True when one of them woke the wait.
bool wait_readable(pc::Clock& clock, pc::Nanoseconds deadline, std::initializer_list<int> descriptors);

}  // namespace host
