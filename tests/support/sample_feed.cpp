#include "support/sample_feed.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/interrupt_hooks.h"
#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "midi/receive_sample.h"
#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "pc/lib/memory.h"
#include "pc/sound_service.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "support/sample_memory.h"

namespace test {

namespace {

constexpr uint8_t SYSEX_END = 0xF7;
constexpr const char* PROBE_NAME = "PROBE";

pc::MachineConfig config_for(const TempFolder& folder) {
    pc::MachineConfig config = drive_c(folder);
    config.virtual_time = true;
    config.midi_pacing = false;
    return config;
}

// A fixed sample that no input is likely to bring.
std::string known_sample() {
    std::string bytes(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// DOS hands out the lowest free handle: the same one before and after a load unless the load left
// a file open (and, with the handles used up, every later load would be refused unread).
int16_t lowest_free_handle() {
    const int16_t handle = pc::dos_open(PROBE_NAME, pc::DOS_OPEN_READ);
    if (handle >= 0) pc::dos_close(handle);
    return handle;
}

// Runs one load from the known sample and judges what it left.
template <typename Load>
FeedResult judge(pc::Machine& machine, Load load) {
    static const std::string known = known_sample();
    sample_memory_set(known);
    const uint32_t free_before = machine.dos().memory().free_paragraphs();
    const int16_t handle_before = lowest_free_handle();
    const bool ok = load();
    if (machine.dos().memory().free_paragraphs() != free_before) return FeedResult::KeptMemory;
    if (lowest_free_handle() != handle_before) return FeedResult::KeptFile;
    if (!ok && sample_memory() != known) return FeedResult::ChangedOnRefusal;
    return ok ? FeedResult::Loaded : FeedResult::Refused;
}

// Answers each request (a message ending in F7) with the next reply: the bytes up to and including
// the next F7 of the stream.
class ReplayLink final : public pc::MidiLink {
  public:
    ReplayLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void send(uint8_t byte, pc::Nanoseconds) override {
        if (byte != SYSEX_END || next_ == size_) return;
        const uint8_t* end =
            static_cast<const uint8_t*>(std::memchr(data_ + next_, SYSEX_END, size_ - next_));
        released_ = end ? static_cast<size_t>(end - data_) + 1 : size_;
    }
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds) override {
        out.insert(out.end(), data_ + next_, data_ + released_);
        next_ = released_;
    }
    pc::Nanoseconds next_arrival(pc::Nanoseconds now) const override {
        return released_ > next_ ? now : UINT64_MAX;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
    size_t released_ = 0;
};

}  // namespace

const char* feed_result_text(FeedResult r) {
    switch (r) {
        case FeedResult::Loaded:
            return "loaded";
        case FeedResult::Refused:
            return "refused";
        case FeedResult::ChangedOnRefusal:
            return "refused, but the sample in memory changed";
        case FeedResult::KeptMemory:
            return "far memory was not given back";
        case FeedResult::KeptFile:
            return "a file was left open";
    }
    return "";
}

FeedPc::FeedPc() : machine_(config_for(folder_)), binding_(machine_) {
    display_set_mode(&program_state.screen);
    critical_error_install();
    hooks_install();
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    folder_.write(PROBE_NAME, "probe");
    machine_.sound().set_codecs(&codecs_);
}

FeedResult feed_file(FeedPc& pc, const char* name, uint8_t (*load)(const char* path), const uint8_t* data,
                     size_t size) {
    std::ofstream(pc.folder_.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return judge(pc.machine(), [&] { return load(name) == 1; });
}

FeedResult feed_wave_stream(FeedPc& pc, const uint8_t* data, size_t size) {
    ReplayLink link(data, size);
    pc.machine().set_midi_link(&link);
    const FeedResult result = judge(pc.machine(), [] {
        mpu_command(MPU_UART_MODE);
        const bool ok = receive_wave() == 1;
        mpu_reset();
        return ok;
    });
    pc.machine().set_midi_link(nullptr);
    return result;
}

}  // namespace test
