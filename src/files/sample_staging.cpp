/*
 * Loads a sample by pointing the shared sample_store at a staging buffer while the reader runs,
 * then copying the result over the live store on success.
 */
#include "files/sample_staging.h"

#include <cstring>

#include "frame/program_state.h"

namespace {

void staging_end(uint8_t* live_store, const SampleHeader* header) {
    // Restored first, because the copy below writes through sample_store and would otherwise copy
    // the staging buffer onto itself.
    sample_store = live_store;
    if (!header) return;
    std::memcpy(sample_store, sample_staging, SAMPLE_STORE_BYTES);
    program_state.sample_header = *header;
}

}  // namespace

uint8_t staged_load(const char* path, SampleReader read) {
    uint8_t* const live_store = sample_store;
    std::memset(sample_staging, 0, SAMPLE_STORE_BYTES);
    // Header bytes the reader leaves unset keep their present values.
    SampleHeader header = program_state.sample_header;
    sample_store = sample_staging;
    uint8_t ok = 0;
    try {
        ok = read(path, &header);
    } catch (...) {
        staging_end(live_store, nullptr);
        throw;
    }
    staging_end(live_store, ok ? &header : nullptr);
    return ok;
}

uint8_t imported_load(const char* path, const PanelDef* panel, SampleReader read) {
    PanelSave* save = panel_show(panel);
    const uint8_t ok = staged_load(path, read);
    if (ok) header_set_defaults();
    panel_close(panel->row1, panel->col1, save);
    return ok;
}
