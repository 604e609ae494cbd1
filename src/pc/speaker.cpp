/*
 * Counts each bell, even when no host audio is attached.
 */
#include "pc/speaker.h"

namespace pc {

void Speaker::bell() {
    ++bells_;
    if (Audio* audio = machine_.audio()) audio->beep(BELL_FREQUENCY_HZ, BELL_DURATION_MS);
}

}  // namespace pc
