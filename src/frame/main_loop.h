// The busy poll at the heart of the program.
#pragma once

#include "frame/command_handlers.h"

// Runs passes until a handler of `handlers` (null-ended) answers QUIT.
void main_loop(const CommandHandler* handlers);
