// The plainest WAV (integer PCM of 8, 16, 24 or 32 bits: a "fmt " chunk, perhaps a "JUNK", then
// its "data" to the file's end), read here: libsndfile and the seven codec
// libraries it brings take longer to load than such a file takes to read. Every other file, a WAV
// that breaks off or goes on after its data included, is left to libsndfile; what this reader
// gives is what libsndfile gives for the same file, value for value.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class PlainWav {
  public:
    PlainWav() = default;
    ~PlainWav() { close(); }
    PlainWav(const PlainWav&) = delete;
    PlainWav& operator=(const PlainWav&) = delete;

    // True with the file's shape as libsndfile tells it; false, with nothing open, for a file this
    // reader leaves to libsndfile.
    bool open(const std::string& path, SF_INFO& info);
    bool is_open() const { return fd_ >= 0; }
    // The next frames as floats, libsndfile's scale (full scale 1); fewer at the data's end or
    // where the file was cut short since it was opened.
    sf_count_t read_frames(float* frames, sf_count_t count);
    bool seek(uint64_t frame);
    void close();

  private:
    int fd_ = -1;
    int channels_ = 0;
    int sample_bytes_ = 0;
    uint64_t data_at_ = 0;  // where the first frame is in the file
    uint64_t frames_ = 0;
    uint64_t next_ = 0;  // the frame read_frames gives next
    std::vector<uint8_t> raw_;
};

}  // namespace host
