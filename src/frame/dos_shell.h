// Dos Shell: a nested command interpreter on the text screen the user came from, then the whole
// graphics screen rebuilt, in the drive and directory the program had before.
#pragma once

#include <cstdint>

// A menu command: always answers 0.
int16_t dos_shell();
