// Start-up and shutdown of the run.
#pragma once

// Runs the start-up steps in order. Answers 0 when the run ended early (no usable display, no
// memory for the sample store): its message is out and nothing is to be undone.
int start_up(int argc, char** argv);
// What a subcommand needs of the start-up, with nothing shown: the display for the panels the
// readers draw unseen, the sample store, the hooks, the card reset. 0 when there is no display or
// no memory for the store.
int start_up_for_subcommand();
// Puts back what start-up changed on the machine, as far as start-up got.
void shut_down();
