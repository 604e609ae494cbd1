// Start-up and shutdown of the run.
#pragma once

#include <cstdint>

// Runs the start-up steps in order. Answers 0 when the run ended early (no usable display, no
// memory for the sample store): its message is out and nothing is to be undone.
int start_up(int argc, char** argv);
// What a subcommand needs of the start-up, with nothing shown: the display for the panels the
// readers draw unseen, the sample store, the hooks, the card reset. 0 when there is no display or
// no memory for the store.
int start_up_for_subcommand();
// Puts back what start-up changed on the machine, as far as start-up got. After the window's
// close it does so without the waits a card left in UART mode would cost.
void shut_down(uint8_t closed = 0);
