// The progress bar of the transfer panel, between its "COMPUTER" and "SAMPLER" ends.
#pragma once

#include <cstdint>

// Shows `samples` of the 32256 as done, in steps of 1000: growing from the computer's end when
// sending (from_left 1), from the sampler's end when fetching (0).
void transfer_progress(uint16_t from_left, uint16_t samples);
