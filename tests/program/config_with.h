// A machine configuration with a few fields changed from the defaults.
#pragma once

#include "pc/machine.h"

template <typename Change>
pc::MachineConfig config_with(Change change) {
    pc::MachineConfig config;
    change(config);
    return config;
}
