/*
 * Turns the program's sound calls into work for the bound machine's SoundService, its codecs and
 * its audio output. One codecs object holds the state between calls: sound_open starts a file,
 * sound_read draws values from it, sound_clipped reports on it and sound_close ends it. Calls that
 * act pass through platform_call, which restarts the count of idle looks, while the request
 * queries use platform_look and can put a waiting program to sleep.
 */
#include "pc/lib/sound.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/sound_service.h"

namespace pc {

namespace {

SoundService& service() {
    return platform_call().sound();
}

// `text` cut to fit `bytes` with its NUL.
void copy_cut(char* out, uint16_t bytes, const std::string& text) {
    // With no room even for the NUL nothing is written; otherwise bytes - 1u would wrap to a huge
    // length. With 5 bytes, "file not found" becomes "file" and its NUL.
    if (bytes == 0) return;
    const size_t n = std::min<size_t>(text.size(), bytes - 1u);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

uint32_t sound_rate() {
    return service().rate();
}

int16_t sound_open(const char* path, SoundFileInfo* info, char* reason, uint16_t reason_bytes) {
    Machine& m = platform_call();
    SoundFiles* codecs = m.sound().codecs();
    // Stands only when the file exists but there are no codecs: a missing file replaces it below,
    // and a failing codec can write its own.
    std::string error = "no sound file codecs";
    const DosResult<DosTarget> file = m.dos().files().existing_file(path);
    if (!file.ok()) error = "file not found";
    *info = {};
    if (codecs && file.ok() &&
        codecs->open(file.value.host_path().string(), m.sound().rate(), *info, error)) {
        m.dos().files().note_read(path);
        return 0;
    }
    copy_cut(reason, reason_bytes, error);
    return -1;
}

int32_t sound_read(float* values, uint16_t count) {
    SoundFiles* codecs = service().codecs();
    return codecs ? codecs->read(values, count) : -1;
}

uint32_t sound_clipped() {
    SoundFiles* codecs = service().codecs();
    const uint64_t clipped = codecs ? codecs->clipped() : 0;
    // Held at the top of the range, since a plain cast would turn a count of 2^32 into 0.
    return clipped > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(clipped);
}

void sound_close() {
    if (SoundFiles* codecs = service().codecs()) codecs->close();
}

int32_t sound_encode(uint8_t container, const int16_t* values, uint16_t count, uint8_t* image,
                     uint16_t capacity) {
    SoundService& s = service();
    std::vector<uint8_t> bytes;
    if (!s.codecs() || !s.codecs()->encode(container, values, count, s.rate(), bytes) ||
        bytes.size() > capacity)
        return -1;
    std::memcpy(image, bytes.data(), bytes.size());
    return static_cast<int32_t>(bytes.size());
}

// The host's requests are looks a main loop makes each pass: finding none is nothing new.
int16_t sound_dropped_file(char* path, uint16_t bytes) {
    Machine& m = platform_look();
    if (!m.sound().drop_waiting()) {
        m.nothing_new();
        return 0;
    }
    const std::string host_path = m.sound().take_drop();
    std::optional<std::string> dos_path = m.dos().drives().dos_path_of(host_path);
    // Tried only when no mapped drive reaches the host path.
    if (!dos_path) dos_path = m.dos().drives().through_spare(host_path);
    if (dos_path) {
        copy_cut(path, bytes, *dos_path);
        return 1;
    }
    copy_cut(path, bytes, std::filesystem::path(host_path).filename().string());
    return -1;
}

// A request the host may have made, taken when it did; finding none is nothing new.
static int16_t requested(bool (SoundService::*take)()) {
    Machine& m = platform_look();
    if ((m.sound().*take)()) return 1;
    // The looks share one count: an empty drop query followed by an empty listen query makes two,
    // enough to idle the machine if interrupts are on.
    m.nothing_new();
    return 0;
}

int16_t sound_listen_requested() {
    return requested(&SoundService::take_listen);
}

int16_t sound_pick_requested() {
    return requested(&SoundService::take_pick);
}

int16_t sound_play(const int16_t* values, uint16_t count) {
    Machine& m = platform_call();
    Audio* audio = m.audio();
    if (!audio || !audio->play(std::vector<int16_t>(values, values + count), m.sound().rate())) return -1;
    return 0;
}

}  // namespace pc
