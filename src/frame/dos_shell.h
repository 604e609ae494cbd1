// Dos Shell: a nested command interpreter, then the whole screen rebuilt.
#pragma once

#include <cstdint>

int16_t dos_shell();
