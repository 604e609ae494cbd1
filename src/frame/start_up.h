// Start-up and shutdown of the run.
#pragma once

// Runs the start-up steps in order. Answers 0 when the run ended early (no usable display, no
// memory for the sample store): its message is out and nothing is to be undone.
int start_up(int argc, char** argv);
// Puts back what start-up changed on the machine, as far as start-up got.
void shut_down();
