// What an import of a sound file did, told in one line on standard error, and its figures for
// `info`.
#pragma once

#include <cstdint>
#include <string>

#include "host/sound/sound_codecs.h"

namespace host {

struct ImportFigures {
    uint32_t taken = 0;   // samples of the store the file filled
    uint32_t padded = 0;  // silent samples after them
    uint32_t cut = 0;     // samples at the reading rate that did not fit
};

ImportFigures import_figures(const ImportFacts& facts, uint32_t store_samples);
// "kick.wav: 44100 Hz 2 ch 24 bit, 0.512 s; resampled to 32000 Hz; padded 15872 samples".
std::string import_report(const std::string& name, const ImportFacts& facts, uint32_t store_samples,
                          uint32_t rate);

}  // namespace host
