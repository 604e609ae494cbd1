// Today's sound files for the emulated PC's sound file service: libsndfile reads and writes them
// (the plainest WAV is read without it), libsoxr resamples at its very-high-quality setting.
#pragma once

#include <sndfile.h>
#include <soxr.h>

#include <cstdint>
#include <vector>

#include "host/sound/import_choice.h"
#include "host/sound/plain_wav.h"
#include "pc/backends.h"

namespace host {

// What the last import did, for its one line of report.
struct ImportFacts {
    bool opened = false;
    pc::SoundFileInfo info{};
    uint64_t source_frames = 0;  // as the file's header gives them
    uint64_t start_frame = 0;
    uint64_t taken_frames = 0;  // the part the choice takes
    uint64_t clipped = 0;       // values beyond full scale, after the gain, cut to it
    bool broke_off = false;     // the file holds fewer frames than its header says:
    uint64_t frames_found = 0;  // these
};

class SoundCodecs final : public pc::SoundFiles {
  public:
    SoundCodecs() = default;
    ~SoundCodecs() override { close(); }
    SoundCodecs(const SoundCodecs&) = delete;
    SoundCodecs& operator=(const SoundCodecs&) = delete;

    bool open(const std::string& host_path, uint32_t rate, pc::SoundFileInfo& info,
              std::string& error) override;
    int32_t read(float* values, uint32_t count) override;
    void close() override;
    uint64_t clipped() const override { return facts_.clipped; }
    bool encode(uint8_t container, const int16_t* values, uint32_t count, uint32_t rate,
                std::vector<uint8_t>& image) override;

    // Imports from now on take this part, level and channel.
    void set_choice(const ImportChoice& choice) { choice_ = choice; }
    const ImportFacts& facts() const { return facts_; }
    // Before a file that may be no sound file: the last import's facts are no longer its.
    void forget() { facts_ = {}; }

  private:
    // The choice applied to the open file: its part, channel and level; false with `error`.
    bool take_part(const SF_INFO& sf, uint32_t rate, pc::SoundFileInfo& info, std::string& error);
    // The largest magnitude of the taken part's values, before any gain.
    float part_peak();
    // The chosen channel of each of `count` frames, or the mean of their channels.
    void pick(const float* frames, size_t count, float* values) const;
    // The gain on each value, NaN silent, clipped to full scale and counted: with no branch, so
    // that the compiler takes several values at a time.
    void level(float* values, size_t count);
    // Mono values of the next frames into mono_; none at the end or where the file breaks off.
    void fill();
    int32_t resampled(float* values, uint32_t count);
    // The open file's next frames, by whichever reader opened it.
    sf_count_t read_frames(float* frames, sf_count_t count);
    [[nodiscard]] bool seek_frame(uint64_t frame);

    PlainWav plain_;
    SNDFILE* file_ = nullptr;  // when libsndfile opened it
    int channels_ = 0;
    soxr_t soxr_ = nullptr;
    std::vector<float> frames_, mono_;
    size_t mono_used_ = 0;
    bool ended_ = false;
    ImportChoice choice_;
    ImportFacts facts_;
    uint64_t left_ = 0;  // frames of the taken part not yet read
    float factor_ = 1;
};

}  // namespace host
