/*
 * Works out how an imported sound file fills a store of fixed size, and tells it in one line of
 * text. import_figures splits the store into samples taken and padded and counts those cut;
 * import_report puts the source's own figures before them and adds a clause only when there is
 * something to tell.
 */
#include "host/cli/import_report.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

std::string seconds(uint64_t frames, uint32_t rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / rate);
    return text;
}

}  // namespace

ImportFigures import_figures(const ImportFacts& facts, uint32_t store_samples) {
    ImportFigures f;
    // Total 32000 for 44100 frames, of which only 22050 are found from frame 0, becomes 16000.
    uint64_t total = facts.info.total;
    // A file that breaks off gives only what it holds.
    if (facts.broke_off && facts.taken_frames)
        total = total * (facts.frames_found - std::min(facts.frames_found, facts.start_frame)) /
                facts.taken_frames;
    // Total 40000 in a store of 32000 gives 32000 taken, 0 padded and 8000 cut; total 20000 gives
    // 20000, 12000 and 0.
    f.taken = static_cast<uint32_t>(std::min<uint64_t>(total, store_samples));
    f.padded = store_samples - f.taken;
    f.cut = total > store_samples
                ? static_cast<uint32_t>(std::min<uint64_t>(total - store_samples, UINT32_MAX))
                : 0;
    return f;
}

std::string import_report(const std::string& name, const ImportFacts& facts, uint32_t store_samples,
                          uint32_t rate) {
    const pc::SoundFileInfo& info = facts.info;
    std::string line =
        name + ": " + std::to_string(info.rate) + " Hz " + std::to_string(info.channels) + " ch";
    if (info.bits) line += " " + std::to_string(info.bits) + " bit";
    line += ", " + seconds(facts.source_frames, info.rate);
    if (facts.start_frame || facts.taken_frames < facts.source_frames)
        line +=
            "; " + seconds(facts.taken_frames, info.rate) + " from " + seconds(facts.start_frame, info.rate);
    if (info.resampled) line += "; resampled to " + std::to_string(rate) + " Hz";
    if (facts.clipped) line += "; " + std::to_string(facts.clipped) + " clipped";
    if (facts.broke_off)
        line += "; the file breaks off after " + std::to_string(facts.frames_found) + " frames";
    const ImportFigures f = import_figures(facts, store_samples);
    if (f.padded) line += "; padded " + std::to_string(f.padded) + " samples";
    if (f.cut) line += "; " + seconds(f.cut, rate) + " cut";
    return line;
}

}  // namespace host
