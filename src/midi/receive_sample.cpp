#include "midi/receive_sample.h"

#include "midi/s612_messages.h"
#include "midi/transfer_progress.h"
#include "sample/sample_store.h"
#include "sample/staged_sample.h"

namespace {

int16_t receive_blocks() {
    uint16_t count = 0;
    // A block without a sample fails the fetch: a device answering every request with one would
    // keep it going for ever.
    int16_t ok = receive_wave_first(&count) && count > 0;
    while (ok && count < SAMPLE_COUNT) {
        const uint16_t before = count;
        ok = receive_wave_next(&count) && count > before;
        transfer_progress(0, count);
    }
    return ok;
}

}  // namespace

int16_t receive_wave() {
    StagedSample staged;
    const int16_t ok = receive_blocks();
    if (ok) staged.commit();
    return ok;
}

int16_t receive_sample() {
    StagedSample staged;
    const int16_t ok = receive_settings(staged.header.bytes) && receive_blocks();
    if (ok) staged.commit();
    return ok;
}
