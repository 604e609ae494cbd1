#include "host/sound/plain_wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace host {

namespace {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr size_t FORMAT_BYTES = 16;  // the PCM "fmt " chunk: tag, channels, rate, byte rate, align, bits
constexpr int MOST_CHANNELS = 8;     // more, and libsndfile reads the file
constexpr int MOST_CHUNKS = 64;      // before "data"; a file of a great many is libsndfile's
// The one chunk besides "fmt " that libsndfile passes over before the data, whatever it holds, as
// this reader does (it walks into a "LIST" and reads a "fact" whatever its length, so that a
// damaged one moves where it finds the data).
constexpr char PASSED_OVER[] = "JUNK";

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16;
}

// Up to `n` bytes at `at`; fewer at the file's end or on an error.
size_t read_at(int fd, uint64_t at, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// The values of `count` samples of BYTES bytes each, as libsndfile scales them: each set in the
// top of a 32-bit integer (8-bit WAV is unsigned about 128) and multiplied by 2^-31, which is exact
// for all but 32-bit values, and those round as libsndfile's do.
template <int BYTES>
void scale(const uint8_t* raw, size_t count, float* out) {
    constexpr float UNIT = 1.0f / 2147483648.0f;
    for (size_t i = 0; i < count; ++i, raw += BYTES) {
        uint32_t v = 0;
        for (int b = 0; b < BYTES; ++b) v |= uint32_t{raw[b]} << (8 * (4 - BYTES + b));
        if constexpr (BYTES == 1) v ^= 0x80000000u;
        out[i] = static_cast<float>(static_cast<int32_t>(v)) * UNIT;
    }
}

struct Format {
    int channels;
    int rate;
    int sample_bytes;
};

// A "fmt " chunk of integer PCM in whole bytes, within this reader's reach.
bool plain_format(const uint8_t* f, Format& format) {
    const uint16_t tag = le16(f), channels = le16(f + 2), align = le16(f + 12), bits = le16(f + 14);
    const uint32_t rate = le32(f + 4);
    if (tag != WAVE_FORMAT_PCM || channels == 0 || channels > MOST_CHANNELS) return false;
    if (rate == 0 || rate > INT_MAX) return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (align != channels * bits / 8) return false;
    format = {channels, static_cast<int>(rate), bits / 8};
    return true;
}

constexpr int SUBTYPES[] = {0, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32};

}  // namespace

bool PlainWav::open(const std::string& path, SF_INFO& info) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    uint8_t head[12];
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || read_at(fd, 0, head, 12) != 12 ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        ::close(fd);
        return false;
    }
    const auto file_bytes = static_cast<uint64_t>(st.st_size);
    bool have_format = false;
    Format format{};
    uint64_t at = 12;
    for (int chunks = 0; chunks < MOST_CHUNKS; ++chunks) {
        uint8_t chunk[8];
        if (read_at(fd, at, chunk, 8) != 8) break;
        const uint32_t size = le32(chunk + 4);
        at += 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            const uint64_t frame_bytes = static_cast<uint64_t>(format.channels) * format.sample_bytes;
            // A short, empty or ragged data chunk is libsndfile's to tell about; so is anything after
            // it, which libsndfile reads on (a second data chunk is the one it takes).
            if (!have_format || size == 0 || at + size != file_bytes || size % frame_bytes != 0) break;
            fd_ = fd;
            channels_ = format.channels;
            sample_bytes_ = format.sample_bytes;
            data_at_ = at;
            frames_ = size / frame_bytes;
            next_ = 0;
            info = {};
            info.frames = static_cast<sf_count_t>(frames_);
            info.samplerate = format.rate;
            info.channels = format.channels;
            info.format = SF_FORMAT_WAV | SUBTYPES[format.sample_bytes];
            info.sections = 1;
            info.seekable = 1;
            return true;
        }
        // An odd chunk's pad byte is libsndfile's to find.
        if (size % 2 != 0) break;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[FORMAT_BYTES];
            if (have_format || size < FORMAT_BYTES || read_at(fd, at, f, FORMAT_BYTES) != FORMAT_BYTES ||
                !plain_format(f, format))
                break;
            have_format = true;
        } else if (std::memcmp(chunk, PASSED_OVER, 4) != 0) {
            break;
        }
        at += size;
    }
    ::close(fd);
    return false;
}

sf_count_t PlainWav::read_frames(float* frames, sf_count_t count) {
    if (count <= 0) return 0;
    const uint64_t want = std::min(static_cast<uint64_t>(count), frames_ - next_);
    const size_t frame_bytes = static_cast<size_t>(channels_) * static_cast<size_t>(sample_bytes_);
    raw_.resize(want * frame_bytes);
    const size_t got = read_at(fd_, data_at_ + next_ * frame_bytes, raw_.data(), raw_.size()) / frame_bytes;
    const size_t values = got * static_cast<size_t>(channels_);
    switch (sample_bytes_) {
        case 1: scale<1>(raw_.data(), values, frames); break;
        case 2: scale<2>(raw_.data(), values, frames); break;
        case 3: scale<3>(raw_.data(), values, frames); break;
        default: scale<4>(raw_.data(), values, frames); break;
    }
    next_ += got;
    return static_cast<sf_count_t>(got);
}

bool PlainWav::seek(uint64_t frame) {
    if (frame > frames_) return false;
    next_ = frame;
    return true;
}

void PlainWav::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    raw_.clear();
}

}  // namespace host
