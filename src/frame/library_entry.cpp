// The library's entries: the sample in memory as values and as the waveform view draws it.
#include "frame/subcommand_entry.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"

static_assert(SUBCOMMAND_SAMPLES == SAMPLE_COUNT);

void subcommand_samples(uint16_t* values) {
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) values[i] = sample_get(i);
}

void subcommand_waveform(int16_t* band_top, int16_t* band_bottom) {
    view_zoom = 1;
    view_start = 0;
    waveform_draw();
    waveform_band(band_top, band_bottom);
}
