#include "midi/receive_sample.h"

#include <cstring>

#include "midi/s612_messages.h"
#include "midi/transfer_progress.h"
#include "sample/sample_store.h"

namespace {

// The blocks of a fetch land in the staging store; the store takes them only once they all arrived.
// Points the store at the staging copy while the blocks come in, and back however the fetch ends
// (closing the window ends it from inside any wait).
struct StagedStore {
    uint8_t* const kept = sample_store;
    StagedStore() { sample_store = sample_staging; }
    ~StagedStore() { sample_store = kept; }
    StagedStore(const StagedStore&) = delete;
    StagedStore& operator=(const StagedStore&) = delete;
};

int16_t receive_blocks() {
    const StagedStore staged;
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
    const int16_t ok = receive_blocks();
    if (ok) std::memcpy(sample_store, sample_staging, SAMPLE_STORE_BYTES);
    return ok;
}
