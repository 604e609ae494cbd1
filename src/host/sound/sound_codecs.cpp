/*
 * Turns an opened sound file into mono floats at the caller's rate, and writes 16-bit mono samples
 * into a file image in memory. Opening tries the plain reader first and libsndfile second, settles
 * part, channel and gain, and makes a resampler only when the rates differ. Reads then draw on a
 * chunk of mono values that fill() renews by reading frames, reducing them to one channel, and
 * scaling and clipping them. open() must succeed before read(), and left_, mono_ and mono_used_
 * carry the position between reads. The facts outlive close(), so an import can be reported after
 * it ends.
 */
#include "host/sound/sound_codecs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/lazy_library.h"

namespace host {

namespace {

// Counted in frames, not values: a stereo read buffer holds 8192 floats.
constexpr size_t CHUNK_FRAMES = 4096;

// The name is copied with strcpy into info.format, so a new one must fit there with its closing
// zero.
struct FormatName {
    int major;
    const char* name;
};
constexpr FormatName FORMAT_NAMES[] = {
    {SF_FORMAT_WAV, "WAV"},   {SF_FORMAT_WAVEX, "WAV"}, {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_FLAC, "FLAC"},
    {SF_FORMAT_OGG, "OGG"},   {SF_FORMAT_AU, "AU"},     {SF_FORMAT_W64, "W64"},   {SF_FORMAT_CAF, "CAF"},
    {SF_FORMAT_RF64, "RF64"}, {SF_FORMAT_RAW, "RAW"},   {SF_FORMAT_PAF, "PAF"},   {SF_FORMAT_IRCAM, "IRCAM"},
    {SF_FORMAT_VOC, "VOC"},
};

// A subtype with no entry, such as Vorbis, leaves info.bits as the caller passed it.
struct SubtypeBits {
    int subtype;
    uint16_t bits;
};
constexpr SubtypeBits SUBTYPE_BITS[] = {
    {SF_FORMAT_PCM_S8, 8},  {SF_FORMAT_PCM_U8, 8}, {SF_FORMAT_PCM_16, 16}, {SF_FORMAT_PCM_24, 24},
    {SF_FORMAT_PCM_32, 32}, {SF_FORMAT_FLOAT, 32}, {SF_FORMAT_DOUBLE, 64},
};

// The mean of a frame's channels.
float mean_of(const float* frame, int channels) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frame[c];
    return sum / static_cast<float>(channels);
}

// The mean of each of `count` frames of N channels: with N known, the compiler takes several frames
// at a time.
template <int N>
void means_of(const float* frames, size_t count, float* values) {
    // N is the stride as well as the channel count: with N = 2, value 3 is the mean of floats 6
    // and 7.
    for (size_t i = 0; i < count; ++i) values[i] = mean_of(frames + i * N, N);
}

// libsndfile's reasons in the words of someone who opened a file.
std::string plain_error(int code) {
    if (code == SF_ERR_UNRECOGNISED_FORMAT) return "not a sound file this program reads";
    if (code == SF_ERR_MALFORMED_FILE) return "a damaged sound file";
    if (code == SF_ERR_UNSUPPORTED_ENCODING) return "a sound file in an encoding this program does not read";
    const std::string text = LAZY_CALL(sndfile_library, sf_error_number)(code);
    // Its header left the rate or the channel count out, or gave 0.
    if (text.find("SF_INFO") != std::string::npos) return "no sample rate or channel count in it";
    return text;
}

// A WAV or AIFF whose header gives more sound data than the file holds: libsndfile then reads
// what there is and says so only in its log ("data : 2000 (should be 200)"). A header written
// before its length was known (a stream) gives a length near 4 GiB, and is no broken file.
bool header_longer_than_file(SNDFILE* file) {
    // A log longer than this is cut, and a chunk line past the cut goes unnoticed.
    std::string log(8192, '\0');
    LAZY_CALL(sndfile_library, sf_command)(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    constexpr unsigned long STREAMED = 0x7F000000;
    for (const char* chunk : {"\ndata : ", "\n SSND : "}) {
        const size_t at = log.find(chunk);
        if (at == std::string::npos) continue;
        // On a last line without a newline, end is npos and the length below stays huge, so substr
        // takes the rest of the log.
        const size_t end = log.find('\n', at + 1);
        const std::string line = log.substr(at + 1, end - at - 1);
        // strtoul skips the blank after the colon and stops at the next one, so "data : 2000
        // (should be 200)" gives 2000.
        const unsigned long declared = std::strtoul(line.c_str() + line.find(':') + 1, nullptr, 10);
        if (line.find("(should be") != std::string::npos && declared < STREAMED) return true;
    }
    return false;
}

// `taken`: the frames of the file an import takes.
void info_of(const SF_INFO& sf, uint32_t rate, uint64_t taken, pc::SoundFileInfo& info) {
    std::strcpy(info.format, "SOUND");
    for (const FormatName& f : FORMAT_NAMES)
        if ((sf.format & SF_FORMAT_TYPEMASK) == f.major) std::strcpy(info.format, f.name);
    for (const SubtypeBits& b : SUBTYPE_BITS)
        if ((sf.format & SF_FORMAT_SUBMASK) == b.subtype) info.bits = b.bits;
    info.rate = static_cast<uint32_t>(sf.samplerate);
    // Capped first, so that the cast to 16 bits cannot wrap.
    info.channels = static_cast<uint16_t>(std::min(sf.channels, 0xFFFF));
    // No file holds more; the sums below stay far from overflow.
    constexpr uint64_t FRAMES_LIMIT = uint64_t{1} << 40;
    const auto frames = std::min(static_cast<uint64_t>(sf.frames), FRAMES_LIMIT);
    info.frames = static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
    // More than a fact to report: open() makes the resampler by this flag.
    info.resampled = info.rate != rate;
    // Rounded up, so that a last partial frame counts: 100 frames at 44100 Hz brought to 32000 Hz
    // give (3200000 + 44099) / 44100 = 73, where plain division gives 72.
    const uint64_t total = (std::min(taken, frames) * rate + info.rate - 1) / info.rate;
    info.total = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

// A file image growing in memory, for libsndfile's virtual I/O.
struct Image {
    // The vector belongs to encode()'s caller. The position may stand past its end after a seek;
    // the next write then fills the gap with zeros.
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
    // At or past the end the difference is zero or negative, and the clamp makes it a read of 0
    // bytes.
    const sf_count_t n = std::clamp<sf_count_t>(image_length(user) - image->at, 0, count);
    std::memcpy(out, image->bytes->data() + image->at, static_cast<size_t>(n));
    image->at += n;
    return n;
}
sf_count_t image_write(const void* data, sf_count_t count, void* user) {
    auto* image = static_cast<Image*>(user);
    const auto end = static_cast<size_t>(image->at + count);
    // The image only grows: libsndfile goes back to complete the header, and writing 44 bytes at 0
    // must leave the samples behind them in place.
    if (end > image->bytes->size()) image->bytes->resize(end);
    std::memcpy(image->bytes->data() + image->at, data, static_cast<size_t>(count));
    image->at += count;
    return count;
}
sf_count_t image_tell(void* user) {
    return static_cast<Image*>(user)->at;
}

}  // namespace

// The facts are cleared first and marked opened only near the end, so a failed open leaves opened
// false. Each failure after a reader has the file goes through close(), which leaves no reader or
// resampler behind.
bool SoundCodecs::open(const std::string& host_path, uint32_t rate, pc::SoundFileInfo& info,
                       std::string& error) {
    close();
    facts_ = {};
    SF_INFO sf{};
    if (!plain_.open(host_path, sf)) {
        file_ = LAZY_CALL(sndfile_library, sf_open)(host_path.c_str(), SFM_READ, &sf);
        if (!file_) {
            error = plain_error(LAZY_CALL(sndfile_library, sf_error)(nullptr));
            return false;
        }
    }
    // info_of() divides by this rate, so zero has to be turned away before take_part() runs.
    if (sf.samplerate <= 0) {
        error = "the file gives no sample rate";
        close();
        return false;
    }
    // Both must be positive from here on: mean_of() divides by the channel count, and the frame
    // count is cast to unsigned.
    if (sf.frames <= 0 || sf.channels <= 0) {
        error = "no sample frames in the file";
        close();
        return false;
    }
    channels_ = sf.channels;
    if (!take_part(sf, rate, info, error)) {
        close();
        return false;
    }
    if (info.resampled) {
        // The resampler is made for one channel, because fill() has already reduced the frames to
        // mono when they reach it.
        const soxr_io_spec_t io = LAZY_CALL(soxr_library, soxr_io_spec)(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = LAZY_CALL(soxr_library, soxr_quality_spec)(SOXR_VHQ, 0);
        soxr_error_t failure = nullptr;
        soxr_ =
            LAZY_CALL(soxr_library, soxr_create)(sf.samplerate, rate, 1, &failure, &io, &quality, nullptr);
        if (!soxr_) {
            error = failure ? failure : "cannot resample";
            close();
            return false;
        }
    }
    facts_.opened = true;
    facts_.info = info;
    if (file_ && header_longer_than_file(file_)) {
        facts_.broke_off = true;
        facts_.frames_found = facts_.source_frames;
    }
    return true;
}

// The part is settled before its peak is measured, since part_peak() reads exactly left_ frames
// from the current position.
bool SoundCodecs::take_part(const SF_INFO& sf, uint32_t rate, pc::SoundFileInfo& info, std::string& error) {
    const auto source_rate = static_cast<uint32_t>(sf.samplerate);
    const auto frames = static_cast<uint64_t>(sf.frames);
    const uint64_t start = choice_.start.frames(source_rate);
    if (start >= frames) {
        error = "--start is past the file's end (" + std::to_string(frames) + " frames)";
        return false;
    }
    // Channels count from 1; 0 stands for the mean of all and passes for every file.
    if (choice_.channel > sf.channels) {
        error = "--mix " + std::to_string(choice_.channel) + ": the file has " + std::to_string(sf.channels) +
                (sf.channels == 1 ? " channel" : " channels");
        return false;
    }
    // A start of 0 needs no seek here; only normalizing then has to seek, to come back after the
    // peak is measured.
    if (start && !seek_frame(start)) {
        error = "cannot seek in the file";
        return false;
    }
    left_ = frames - start;
    if (choice_.length.given) left_ = std::min(left_, choice_.length.frames(source_rate));
    if (left_ == 0) {
        error = "--length takes no frames";
        return false;
    }
    facts_.source_frames = frames;
    facts_.start_frame = start;
    facts_.taken_frames = left_;
    info_of(sf, rate, left_, info);
    // Decibels of amplitude: 0 gives a factor of 1, 20 gives 10 and -20 gives 0.1.
    factor_ = static_cast<float>(std::pow(10.0, choice_.gain_db / 20));
    if (choice_.normalize) {
        const float peak = part_peak();
        // The top of the 12-bit range is one step short of 1 on the positive side.
        constexpr float TOP = 2047.0f / 2048.0f;
        // The gain applies on top of normalizing: a peak of 0.5 at 0 dB gives a factor of about
        // 1.999, and a positive gain then makes level() clip. A silent part keeps the gain alone,
        // which avoids dividing by zero.
        if (peak > 0) factor_ *= TOP / peak;
        if (!seek_frame(start)) {
            error = "cannot seek in the file";
            return false;
        }
    }
    return true;
}

// Measures what pick() gives, so the peak is that of the mix: opposite channels cancel to 0. It
// counts down a copy of left_, leaving the whole part for fill(), but it moves the file's
// position, which the caller must restore.
float SoundCodecs::part_peak() {
    float peak = 0;
    std::vector<float> chunk(CHUNK_FRAMES * static_cast<size_t>(channels_)), values(CHUNK_FRAMES);
    for (uint64_t left = left_; left > 0;) {
        const sf_count_t got =
            read_frames(chunk.data(), static_cast<sf_count_t>(std::min<uint64_t>(left, CHUNK_FRAMES)));
        if (got <= 0) break;
        pick(chunk.data(), static_cast<size_t>(got), values.data());
        for (sf_count_t i = 0; i < got; ++i) {
            const float v = std::fabs(values[i]);
            // An infinite peak would make the factor 0 and silence the whole import.
            if (std::isfinite(v)) peak = std::max(peak, v);
        }
        left -= static_cast<uint64_t>(got);
    }
    return peak;
}

void SoundCodecs::pick(const float* frames, size_t count, float* values) const {
    const auto width = static_cast<size_t>(channels_);
    if (choice_.channel) {
        // Channel 2 of a stereo file takes float 3 * 2 + 2 - 1 = 7 for frame 3.
        for (size_t i = 0; i < count; ++i) values[i] = frames[i * width + choice_.channel - 1];
    } else if (channels_ == 1) {
        means_of<1>(frames, count, values);
    } else if (channels_ == 2) {
        means_of<2>(frames, count, values);
    } else {
        for (size_t i = 0; i < count; ++i) values[i] = mean_of(frames + i * width, channels_);
    }
}

void SoundCodecs::level(float* values, size_t count) {
    // A local copy, because a write through values could alias the float member and force it to be
    // loaded again each time.
    const float factor = factor_;
    uint64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i] * factor;
        // Adds 0 or 1. NaN compares false and is silenced uncounted; an infinity is counted and
        // becomes 1 or -1.
        clipped += std::fabs(v) > 1.0f;
        values[i] = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    }
    facts_.clipped += clipped;
}

// Replaces all of mono_, so it may be called only once every value there has been used.
void SoundCodecs::fill() {
    frames_.resize(CHUNK_FRAMES * static_cast<size_t>(channels_));
    const auto want = static_cast<sf_count_t>(std::min<uint64_t>(left_, CHUNK_FRAMES));
    sf_count_t got = want ? read_frames(frames_.data(), want) : 0;
    // A stream that cannot be decoded further ends there, as a file that breaks off.
    if (got < 0) got = 0;
    mono_.resize(static_cast<size_t>(got));
    pick(frames_.data(), mono_.size(), mono_.data());
    level(mono_.data(), mono_.size());
    left_ -= static_cast<uint64_t>(got);
    mono_used_ = 0;
    ended_ = got == 0;
    // An end with frames still owed is a break: start 100, 1000 taken and 400 left means 700
    // frames were found. A part read in full arrives here with left_ at 0 and is not marked.
    if (ended_ && left_ > 0) {
        facts_.broke_off = true;
        facts_.frames_found = facts_.start_frame + facts_.taken_frames - left_;
        left_ = 0;
    }
}

int32_t SoundCodecs::resampled(float* values, uint32_t count) {
    uint32_t got = 0;
    while (got < count) {
        if (mono_used_ == mono_.size() && !ended_) fill();
        size_t used = 0, made = 0;
        // Null input tells soxr that no more will come, so it hands out the values it still holds.
        const float* in = ended_ ? nullptr : mono_.data() + mono_used_;
        const soxr_error_t failure = LAZY_CALL(soxr_library, soxr_process)(
            soxr_, in, mono_.size() - mono_used_, &used, values + got, count - got, &made);
        if (failure) return -1;
        mono_used_ += used;
        got += static_cast<uint32_t>(made);
        // Before the end, a call that makes nothing is normal, as soxr may need more input first;
        // only after it does that mean the resampler is empty.
        if (ended_ && made == 0) break;
    }
    return static_cast<int32_t>(got);
}

// Without an open plain reader file_ is taken to be set, which read() checks for its callers and
// open() ensures for take_part().
sf_count_t SoundCodecs::read_frames(float* frames, sf_count_t count) {
    if (plain_.is_open()) return plain_.read_frames(frames, count);
    return LAZY_CALL(sndfile_library, sf_readf_float)(file_, frames, count);
}

bool SoundCodecs::seek_frame(uint64_t frame) {
    if (plain_.is_open()) return plain_.seek(frame);
    return LAZY_CALL(sndfile_library, sf_seek)(file_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

// Gives -1 when nothing is open or resampling fails; fewer values than asked mean the end, and 0
// follows from then on.
int32_t SoundCodecs::read(float* values, uint32_t count) {
    if (!file_ && !plain_.is_open()) return -1;
    if (soxr_) return resampled(values, count);
    uint32_t got = 0;
    while (got < count) {
        if (mono_used_ == mono_.size()) {
            // fill() may itself discover the end, so ended_ is tested again after it.
            if (!ended_) fill();
            if (ended_) break;
        }
        const size_t n = std::min<size_t>(count - got, mono_.size() - mono_used_);
        std::copy_n(mono_.data() + mono_used_, n, values + got);
        mono_used_ += n;
        got += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(got);
}

// May be called repeatedly or with nothing open. Dropping the mono values keeps the rest of one
// file from starting the next import.
void SoundCodecs::close() {
    if (soxr_) LAZY_CALL(soxr_library, soxr_delete)(soxr_);
    if (file_) LAZY_CALL(sndfile_library, sf_close)(file_);
    plain_.close();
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
    // Any container other than AIFF is written as WAV.
    sf.format = (container == pc::SOUND_AIFF ? SF_FORMAT_AIFF : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* out = LAZY_CALL(sndfile_library, sf_open_virtual)(&io, SFM_WRITE, &sf, &at);
    if (!out) return false;
    const bool ok =
        LAZY_CALL(sndfile_library, sf_write_short)(out, values, count) == static_cast<sf_count_t>(count);
    // Closing comes first in the expression so that it runs even after a short write; it completes
    // the header, so its failure also fails the encoding.
    return LAZY_CALL(sndfile_library, sf_close)(out) == 0 && ok;
}

}  // namespace host
