// The two transfers of the whole sample, framed as the commands and the subcommands frame them:
// the transfer panel, the card in UART mode before and reset after. A failure is reported through
// the one report place before they return.
#pragma once

#include <cstdint>

// The settings, then the wave; 1 when both went.
[[nodiscard]] int16_t sample_send();
// 1 when the S612's settings and wave arrived; only then does the sample in memory take them.
// Reports nothing: the caller tells of a failure.
[[nodiscard]] int16_t sample_fetch();
