// Today's sound files for the emulated PC's sound file service: libsndfile reads and writes them,
// libsoxr resamples at its very-high-quality setting.
#pragma once

#include <sndfile.h>
#include <soxr.h>

#include <vector>

#include "pc/backends.h"

namespace host {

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
    bool encode(uint8_t container, const int16_t* values, uint32_t count, uint32_t rate,
                std::vector<uint8_t>& image) override;

  private:
    // Mono values of the next frames into mono_; false when the file breaks off.
    bool fill();
    int32_t resampled(float* values, uint32_t count);

    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    soxr_t soxr_ = nullptr;
    std::vector<float> frames_, mono_;
    size_t mono_used_ = 0;
    bool ended_ = false;
};

}  // namespace host
