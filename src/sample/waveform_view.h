// The sample in memory as a trace across the screen, zoomed and panned, with the zoom and the
// start position in two status lines below it and four buttons at the top left to change them.
// Every change redraws the whole view; it keeps no picture of its own.
#pragma once

#include <cstdint>

// The whole store spans the screen at zoom 1; the commands keep it in 1 to 1000.
extern int32_t view_zoom;
// The sample at the left edge; it may lie past the end of the store.
extern int32_t view_start;

void waveform_draw();
// The first and last pixel rows the view draws in, in the mode in use.
void waveform_band(int16_t* top, int16_t* bottom);
void view_status_draw();
// Nothing in the two-colour mode, where the view is changed by keys and the Edit menu alone.
void zoom_pan_buttons_draw();

// The commands answer 0; one that cannot change the view draws nothing.
int16_t zoom_in();
int16_t zoom_out();
int16_t pan_left();
int16_t pan_right();
