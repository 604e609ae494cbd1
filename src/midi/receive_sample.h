// Fetching the S612's sample into the store, block by block. The caller puts the card into UART
// mode and shows the transfer panel before, resets the card after and reports a failure.
#pragma once

#include <cstdint>

// 1 when all 32256 samples arrived in well-formed blocks, each carrying at least one sample, with
// the progress bar after every block but the first. Only then does the store take them: after a
// failure it holds the sample it held before.
[[nodiscard]] int16_t receive_wave();
// The settings, then the wave: 1 when both arrived; only then does the sample in memory, store and
// header, take them.
[[nodiscard]] int16_t receive_sample();
