// The mouse at start-up and shutdown.
#pragma once

// Looks for the driver; without one shows the no-mouse warning, with one installs the event
// handler, sets the range and position and shows the pointer.
void mouse_set_up();
// Gives the driver its previous handler back and hides the pointer; once.
void mouse_shut_down();
