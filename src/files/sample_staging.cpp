/*
 * Runs a reader with a staged sample and commits it only on success.
 */
#include "files/sample_staging.h"

#include "sample/staged_sample.h"

uint8_t staged_load(const char* path, SampleReader read) {
    StagedSample staged;
    const uint8_t ok = read(path, &staged.header);
    if (ok) staged.commit();
    return ok;
}

uint8_t imported_load(const char* path, const PanelDef* panel, SampleReader read) {
    PanelSave* save = panel_show(panel);
    const uint8_t ok = staged_load(path, read);
    if (ok) header_set_defaults();
    // Reached after a failed read too, so the panel goes either way.
    panel_close(panel->row1, panel->col1, save);
    return ok;
}
