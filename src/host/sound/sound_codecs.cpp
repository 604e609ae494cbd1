#include "host/sound/sound_codecs.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr size_t CHUNK_FRAMES = 4096;

struct FormatName {
    int major;
    const char* name;
};
constexpr FormatName FORMAT_NAMES[] = {
    {SF_FORMAT_WAV, "WAV"}, {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_FLAC, "FLAC"},   {SF_FORMAT_OGG, "OGG"},
    {SF_FORMAT_AU, "AU"},   {SF_FORMAT_W64, "W64"},   {SF_FORMAT_CAF, "CAF"},     {SF_FORMAT_RF64, "RF64"},
    {SF_FORMAT_RAW, "RAW"}, {SF_FORMAT_PAF, "PAF"},   {SF_FORMAT_IRCAM, "IRCAM"}, {SF_FORMAT_VOC, "VOC"},
};

struct SubtypeBits {
    int subtype;
    uint16_t bits;
};
constexpr SubtypeBits SUBTYPE_BITS[] = {
    {SF_FORMAT_PCM_S8, 8},  {SF_FORMAT_PCM_U8, 8}, {SF_FORMAT_PCM_16, 16}, {SF_FORMAT_PCM_24, 24},
    {SF_FORMAT_PCM_32, 32}, {SF_FORMAT_FLOAT, 32}, {SF_FORMAT_DOUBLE, 64},
};

void info_of(const SF_INFO& sf, uint32_t rate, pc::SoundFileInfo& info) {
    std::strcpy(info.format, "SOUND");
    for (const FormatName& f : FORMAT_NAMES)
        if ((sf.format & SF_FORMAT_TYPEMASK) == f.major) std::strcpy(info.format, f.name);
    for (const SubtypeBits& b : SUBTYPE_BITS)
        if ((sf.format & SF_FORMAT_SUBMASK) == b.subtype) info.bits = b.bits;
    info.rate = static_cast<uint32_t>(sf.samplerate);
    info.channels = static_cast<uint16_t>(std::min(sf.channels, 0xFFFF));
    // No file holds more; the sums below stay far from overflow.
    constexpr uint64_t FRAMES_LIMIT = uint64_t{1} << 40;
    const auto frames = std::min(static_cast<uint64_t>(sf.frames), FRAMES_LIMIT);
    info.frames = static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
    info.resampled = info.rate != rate;
    const uint64_t total = (frames * rate + info.rate - 1) / info.rate;
    info.total = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

// A file image growing in memory, for libsndfile's virtual I/O.
struct Image {
    std::vector<uint8_t>* bytes;
    sf_count_t at;
};

sf_count_t image_length(void* user) {
    return static_cast<sf_count_t>(static_cast<Image*>(user)->bytes->size());
}
sf_count_t image_seek(sf_count_t offset, int whence, void* user) {
    auto* image = static_cast<Image*>(user);
    const sf_count_t base = whence == SEEK_CUR ? image->at : whence == SEEK_END ? image_length(user) : 0;
    image->at = std::max<sf_count_t>(0, base + offset);
    return image->at;
}
sf_count_t image_read(void* out, sf_count_t count, void* user) {
    auto* image = static_cast<Image*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(image_length(user) - image->at, 0, count);
    std::memcpy(out, image->bytes->data() + image->at, static_cast<size_t>(n));
    image->at += n;
    return n;
}
sf_count_t image_write(const void* data, sf_count_t count, void* user) {
    auto* image = static_cast<Image*>(user);
    const auto end = static_cast<size_t>(image->at + count);
    if (end > image->bytes->size()) image->bytes->resize(end);
    std::memcpy(image->bytes->data() + image->at, data, static_cast<size_t>(count));
    image->at += count;
    return count;
}
sf_count_t image_tell(void* user) {
    return static_cast<Image*>(user)->at;
}

}  // namespace

bool SoundCodecs::open(const std::string& host_path, uint32_t rate, pc::SoundFileInfo& info,
                       std::string& error) {
    close();
    SF_INFO sf{};
    file_ = sf_open(host_path.c_str(), SFM_READ, &sf);
    if (!file_) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (sf.frames <= 0 || sf.channels <= 0 || sf.samplerate <= 0) {
        error = "no sample frames in the file";
        close();
        return false;
    }
    info_of(sf, rate, info);
    channels_ = sf.channels;
    if (info.resampled) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
        soxr_error_t failure = nullptr;
        soxr_ = soxr_create(sf.samplerate, rate, 1, &failure, &io, &quality, nullptr);
        if (!soxr_) {
            error = failure ? failure : "cannot resample";
            close();
            return false;
        }
    }
    return true;
}

bool SoundCodecs::fill() {
    frames_.resize(CHUNK_FRAMES * static_cast<size_t>(channels_));
    const sf_count_t got = sf_readf_float(file_, frames_.data(), CHUNK_FRAMES);
    if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR) return false;
    mono_.resize(static_cast<size_t>(got));
    for (size_t i = 0; i < mono_.size(); ++i) {
        const float* frame = frames_.data() + i * static_cast<size_t>(channels_);
        float sum = 0;
        for (int c = 0; c < channels_; ++c) sum += frame[c];
        mono_[i] = sum / static_cast<float>(channels_);
    }
    mono_used_ = 0;
    ended_ = got == 0;
    return true;
}

int32_t SoundCodecs::resampled(float* values, uint32_t count) {
    uint32_t got = 0;
    while (got < count) {
        if (mono_used_ == mono_.size() && !ended_ && !fill()) return -1;
        size_t used = 0, made = 0;
        const float* in = ended_ ? nullptr : mono_.data() + mono_used_;
        const soxr_error_t failure =
            soxr_process(soxr_, in, mono_.size() - mono_used_, &used, values + got, count - got, &made);
        if (failure) return -1;
        mono_used_ += used;
        got += static_cast<uint32_t>(made);
        if (ended_ && made == 0) break;
    }
    return static_cast<int32_t>(got);
}

int32_t SoundCodecs::read(float* values, uint32_t count) {
    if (!file_) return -1;
    if (soxr_) return resampled(values, count);
    uint32_t got = 0;
    while (got < count) {
        if (mono_used_ == mono_.size()) {
            if (!ended_ && !fill()) return -1;
            if (ended_) break;
        }
        const size_t n = std::min<size_t>(count - got, mono_.size() - mono_used_);
        std::copy_n(mono_.data() + mono_used_, n, values + got);
        mono_used_ += n;
        got += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(got);
}

void SoundCodecs::close() {
    if (soxr_) soxr_delete(soxr_);
    if (file_) sf_close(file_);
    soxr_ = nullptr;
    file_ = nullptr;
    mono_.clear();
    mono_used_ = 0;
    ended_ = false;
}

bool SoundCodecs::encode(uint8_t container, const int16_t* values, uint32_t count, uint32_t rate,
                         std::vector<uint8_t>& image) {
    image.clear();
    Image at{&image, 0};
    SF_VIRTUAL_IO io{image_length, image_seek, image_read, image_write, image_tell};
    SF_INFO sf{};
    sf.samplerate = static_cast<int>(rate);
    sf.channels = 1;
    sf.format = (container == pc::SOUND_AIFF ? SF_FORMAT_AIFF : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &sf, &at);
    if (!out) return false;
    const bool ok = sf_write_short(out, values, count) == static_cast<sf_count_t>(count);
    return sf_close(out) == 0 && ok;
}

}  // namespace host
