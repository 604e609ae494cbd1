/*
 * Turns a sample count into whole steps of the bar: 32256 / 1000 gives 32, so a finished transfer
 * reaches STEPS.
 */
#include "midi/transfer_progress.h"

#include "screen/panels.h"

namespace {

constexpr uint16_t SAMPLES_A_STEP = 1000;
constexpr uint16_t STEPS = 32;
constexpr uint16_t BAR_ROW = 12, BAR_COL = 29, BAR_WIDTH = 24;
constexpr uint8_t BAR_ATTRIBUTE = 0x71;

}  // namespace

void transfer_progress(uint16_t from_left, uint16_t samples) {
    progress_bar(from_left, samples / SAMPLES_A_STEP, STEPS, BAR_ROW, BAR_COL, BAR_WIDTH, BAR_ATTRIBUTE);
}
