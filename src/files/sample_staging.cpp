#include "files/sample_staging.h"

#include <cstring>

#include "frame/program_state.h"
#include "pc/lib/memory.h"

namespace {

struct Staging {
    uint8_t* live_store;
    uint8_t* copy;
};

void staging_end(const Staging& s, const SampleHeader* header) {
    sample_store = s.live_store;
    if (header) {
        std::memcpy(sample_store, s.copy, SAMPLE_STORE_BYTES);
        program_state.sample_header = *header;
    }
    pc::dos_free_far(s.copy);
}

}  // namespace

uint8_t staged_load(const char* path, SampleReader read) {
    const Staging s{sample_store, pc::dos_alloc_far(SAMPLE_STORE_BYTES)};
    if (!s.copy) return 0;
    SampleHeader header = program_state.sample_header;
    sample_store = s.copy;
    uint8_t ok = 0;
    try {
        ok = read(path, &header);
    } catch (...) {
        staging_end(s, nullptr);
        throw;
    }
    staging_end(s, ok ? &header : nullptr);
    return ok;
}

uint8_t imported_load(const char* path, const PanelDef* panel, SampleReader read) {
    PanelSave* save = panel_show(panel);
    const uint8_t ok = staged_load(path, read);
    if (ok) header_set_defaults();
    panel_close(panel->row1, panel->col1, save);
    return ok;
}
