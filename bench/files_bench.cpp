// The sample file readers and writers on a whole sample, as Load Disk to S612, a drop on the window
// and Save S612 to Disk run them: each with its panel and progress bar drawn in mode 10h, as the
// user sees it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_smp.h"
#include "files/file_sound.h"
#include "files/file_syx.h"
#include "frame/interrupt_hooks.h"
#include "host/sound/sound_codecs.h"
#include "pc/lib/memory.h"
#include "pc/machine.h"
#include "pc/sound_service.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

// 60 s of a tone at 44.1 kHz: far more points than the store holds, so the fitting skips and drops.
constexpr int32_t LONG_SMP_POINTS = 2646000;
constexpr int32_t LONG_SMP_RATE = 44100;

void put_le(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> smp_file(int32_t points, int32_t rate) {
    std::vector<uint8_t> bytes(SMP_HEADER_BYTES + 2 * static_cast<size_t>(points) + SMP_TRAILER_BYTES);
    std::memcpy(bytes.data(), "SOUND SAMPLE DATA ", 18);
    std::memcpy(bytes.data() + 82, "sixty seconds", 13);
    put_le(bytes, SMP_COUNT_AT, static_cast<uint32_t>(points), 4);
    for (int32_t i = 0; i < points; ++i) {
        const auto point = static_cast<int16_t>(20000 * std::sin(i * 0.0627));
        put_le(bytes, SMP_HEADER_BYTES + 2 * static_cast<size_t>(i), static_cast<uint16_t>(point), 2);
    }
    put_le(bytes, bytes.size() - SMP_TRAILER_BYTES + SMP_RATE_AT, static_cast<uint32_t>(rate), 4);
    return bytes;
}

// A started program on a PC whose drive C: is a fresh temporary folder: screen in mode 10h, the
// sample store allocated and filled, the critical-error handler in.
class FilesPc {
  public:
    FilesPc() : machine_(config(folder_)), binding_(machine_) {
        ready_ = display_init() == MODE_EGA_HI;
        critical_error_install();
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, static_cast<uint16_t>(i * 7 & 0xFFF));
        header_set_defaults();
        machine_.sound().set_codecs(&codecs_);
    }
    ~FilesPc() {
        pc::dos_free_far(sample_store);
        sample_store = nullptr;
    }
    FilesPc(const FilesPc&) = delete;
    FilesPc& operator=(const FilesPc&) = delete;

    bool ready() const { return ready_; }
    std::string path(const char* name) const { return (folder_.path() / name).string(); }
    void write(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(folder_.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    static pc::MachineConfig config(const test::TempFolder& folder) {
        pc::MachineConfig c = test::drive_c(folder);
        c.virtual_time = true;
        return c;
    }

    test::TempFolder folder_;
    host::SoundCodecs codecs_;
    pc::Machine machine_;
    pc::MachineBinding binding_;
    bool ready_ = false;
};

void BM_SmpImport60Seconds(benchmark::State& state) {
    FilesPc pc;
    if (!pc.ready()) return state.SkipWithError("mode 10h not set");
    const std::vector<uint8_t> file = smp_file(LONG_SMP_POINTS, LONG_SMP_RATE);
    pc.write("LONG.SMP", file);
    for (auto _ : state) {
        if (load_smp_file("LONG.SMP") != 1) return state.SkipWithError("the import failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_SmpImport60Seconds)->Unit(benchmark::kMillisecond);

// 10 s of a tone at 48 kHz in two channels: mixed, resampled to 32 kHz, fitted and dithered.
void BM_SoundImport10Seconds48kStereo(benchmark::State& state) {
    FilesPc pc;
    if (!pc.ready()) return state.SkipWithError("mode 10h not set");
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2};
    if (!test::write_sound(pc.path("LONG.WAV"), shape, test::sine(440, shape, 0.5, 480000)))
        return state.SkipWithError("the file was not written");
    for (auto _ : state) {
        if (load_sound_file("LONG.WAV") != 1) return state.SkipWithError("the import failed");
    }
}
BENCHMARK(BM_SoundImport10Seconds48kStereo)->Unit(benchmark::kMillisecond);

void BM_WavExport(benchmark::State& state) {
    FilesPc pc;
    if (!pc.ready()) return state.SkipWithError("mode 10h not set");
    for (auto _ : state) {
        if (save_wav_file("WHOLE.WAV") != 1) return state.SkipWithError("the export failed");
    }
}
BENCHMARK(BM_WavExport)->Unit(benchmark::kMillisecond);

void BM_SyxImport(benchmark::State& state) {
    FilesPc pc;
    if (!pc.ready()) return state.SkipWithError("mode 10h not set");
    if (save_syx_file("WHOLE.SYX") != 1) return state.SkipWithError("the file was not written");
    for (auto _ : state) {
        if (load_syx_file("WHOLE.SYX") != 1) return state.SkipWithError("the import failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FILE_SYX_BYTES));
}
BENCHMARK(BM_SyxImport)->Unit(benchmark::kMillisecond);

// Each pass replaces the file of the pass before, as a second save under the same name does.
void BM_SyxExport(benchmark::State& state) {
    FilesPc pc;
    if (!pc.ready()) return state.SkipWithError("mode 10h not set");
    for (auto _ : state) {
        if (save_syx_file("WHOLE.SYX") != 1) return state.SkipWithError("the export failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FILE_SYX_BYTES));
}
BENCHMARK(BM_SyxExport)->Unit(benchmark::kMillisecond);

}  // namespace
