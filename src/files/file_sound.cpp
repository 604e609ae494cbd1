#include "files/file_sound.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/file_panels.h"
#include "files/file_access.h"
#include "files/safe_save.h"
#include "files/sample_formats.h"
#include "files/sample_staging.h"
#include "frame/interrupt_hooks.h"
#include "frame/program_load.h"
#include "pc/lib/memory.h"
#include "pc/lib/sound.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint8_t VALUE_ATTRIBUTE = 0x71;
constexpr uint16_t CLIPPED_ROW = 10, NAME_ROW = 11, TYPE_ROW = 12, FRAMES_ROW = 13, CONVERSION_ROW = 14,
                   OUTPUT_ROW = 15, CUT_ROW = 16, VALUE_COL = 32;
constexpr uint16_t BAR_ROW = 9, BAR_COL = 28, BAR_WIDTH = 24;
constexpr uint16_t PROMPT_ROW = 7, PROMPT_COL = 25;
constexpr uint8_t PROMPT_ATTRIBUTE = 0x70;

constexpr uint16_t CHUNK = 1024;
constexpr float FULL_SCALE = 2048.0f;  // 12-bit steps from zero to full scale
constexpr int16_t STEP_OF_16_BIT = 16;
constexpr uint32_t DITHER_SEED = 0x6B8B4567;

uint32_t dither_state;
uint8_t panel_waits;

// Uniform in [0, 1): xorshift32.
float dither_uniform() {
    dither_state ^= dither_state << 13;
    dither_state ^= dither_state >> 17;
    dither_state ^= dither_state << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
    // rounds up to 1.
    return static_cast<float>(dither_state >> 8) * (1.0f / 16777216.0f);
}

// A value -1..1 as a 12-bit sample. A value already on a 12-bit step is kept as it is, so a file
// this program wrote comes back exact; others get triangular dither of one step when `dither`.
uint16_t sample_of(float value, bool dither) {
    float x = value * FULL_SCALE;
    if (dither && x != std::floor(x)) x += dither_uniform() + dither_uniform() - 1.0f;
    const long s = std::lround(x);
    // A value of 1.0 scales to 2048, one past the largest 12-bit step, and is held at 2047. Dither
    // can also push a value past either end.
    const long clamped = s < -2048 ? -2048 : s > 2047 ? 2047 : s;
    return static_cast<uint16_t>(clamped + SAMPLE_ZERO);
}

void value_show(uint16_t row, const char* text) {
    mouse_hide();
    cursor_set(row, VALUE_COL);
    put_string(text, VALUE_ATTRIBUTE);
    mouse_show();
}

void number_show(uint16_t row, uint32_t n) {
    char text[12];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(n));
    value_show(row, text);
}

void info_show(const char* path, const pc::SoundFileInfo& info) {
    char text[40];
    const char* slash = std::strrchr(path, '\\');
    std::snprintf(text, sizeof text, "%.38s", slash ? slash + 1 : path);
    value_show(NAME_ROW, text);
    std::snprintf(text, sizeof text, "%s %lu Hz %u ch", info.format, static_cast<unsigned long>(info.rate),
                  info.channels);
    if (info.bits) {
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, " %u bit", info.bits);
    }
    value_show(TYPE_ROW, text);
    number_show(FRAMES_ROW, info.frames);
    std::snprintf(text, sizeof text, info.resampled ? "resampled to %lu Hz" : "none, already %lu Hz",
                  static_cast<unsigned long>(pc::sound_rate()));
    value_show(CONVERSION_ROW, text);
    // With 40000 frames in total and room for 32256, 7744 are shown as cut.
    number_show(CUT_ROW, info.total > SAMPLE_COUNT ? info.total - SAMPLE_COUNT : 0);
}

void reason_set(const char* text) {
    std::snprintf(sample_read_reason, SAMPLE_READ_REASON_BYTES, "%s", text);
}

// The values into the store from its start; the rest stays silent. The count of values the file
// gave, 0 when it broke off.
uint16_t sound_convert(const pc::SoundFileInfo& info) {
    const uint32_t expected = info.total < SAMPLE_COUNT ? info.total : SAMPLE_COUNT;
    const bool dither = info.bits != 8;
    dither_state = DITHER_SEED;
    float values[CHUNK];
    uint16_t o = 0;
    while (o < SAMPLE_COUNT) {
        const uint16_t want = SAMPLE_COUNT - o < CHUNK ? SAMPLE_COUNT - o : CHUNK;
        const int32_t got = pc::sound_read(values, want);
        if (got < 0) {
            reason_set("the file breaks off");
            return 0;
        }
        if (got == 0) break;
        for (int32_t i = 0; i < got; ++i) sample_set(o++, sample_of(values[i], dither));
        progress_bar(1, o < expected ? o : expected, expected ? expected : 1, BAR_ROW, BAR_COL, BAR_WIDTH,
                     VALUE_ATTRIBUTE);
    }
    number_show(OUTPUT_ROW, o);
    return o;
}

// What the user should read before the panel goes: what was cut, clipped or padded.
void outcome_show(const pc::SoundFileInfo& info, uint16_t output) {
    const uint32_t clipped = pc::sound_clipped();
    number_show(CLIPPED_ROW, clipped);
    if (!panel_waits || (info.total <= SAMPLE_COUNT && output == SAMPLE_COUNT && clipped == 0)) return;
    mouse_hide();
    cursor_set(PROMPT_ROW, PROMPT_COL);
    put_string("Press mouse button or any key", PROMPT_ATTRIBUTE);
    mouse_show();
    wait_key_or_click();
}

// The file is found as every open finds one, so a drive's critical error is told as it is for them.
uint8_t read_sound(const char* path, SampleHeader*) {
    pc::SoundFileInfo info;
    critical_error_code = 0;
    const int16_t opened = pc::sound_open(path, &info, sample_read_reason, SAMPLE_READ_REASON_BYTES);
    if (critical_error_told()) sample_read_reason[0] = '\0';
    if (opened != 0) return 0;
    sample_store_clear();
    info_show(path, info);
    const uint16_t output = sound_convert(info);
    if (output) outcome_show(info, output);
    pc::sound_close();
    return output != 0;
}

// The store as 16-bit values, then as a file image of `container`, written by safe_save.
const uint8_t* image_bytes;
// Both are set just before safe_save, and the bytes are freed right after it, so neither may be
// used outside that call.
uint16_t image_size;

uint8_t image_write(SaveFile* file) {
    return save_file_write(file, image_bytes, image_size);
}

// The largest size image_size can hold. The store as 16-bit data takes 64512 bytes, which leaves
// 1023 for the container's own fields.
constexpr uint32_t IMAGE_CAPACITY = 0xFFFF;

uint8_t save_sound(const char* path, uint8_t container) {
    auto* values = reinterpret_cast<int16_t*>(pc::dos_alloc_far(SAMPLE_COUNT * sizeof(int16_t)));
    uint8_t* image = pc::dos_alloc_far(IMAGE_CAPACITY);
    int32_t size = -1;
    if (values && image) {
        store_values(values);
        size = pc::sound_encode(container, values, SAMPLE_COUNT, image, IMAGE_CAPACITY);
    }
    image_bytes = image;
    // A failed encode leaves -1, which becomes 65535 here, but the size > 0 test below keeps
    // safe_save from running with it.
    image_size = static_cast<uint16_t>(size);
    const uint8_t ok = size > 0 && safe_save(path, image_write);
    pc::dos_free_far(image);
    pc::dos_free_far(reinterpret_cast<uint8_t*>(values));
    return ok;
}

}  // namespace

void file_sound_load() {
    dither_state = DITHER_SEED;
    panel_waits = 0;
    image_bytes = nullptr;
    image_size = 0;
}

void store_values(int16_t* values) {
    // A signed sample of 2047 becomes 32752 and -2048 becomes -32768, so the low four bits are
    // zero and the value lies on a 12-bit step when read back.
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i)
        values[i] = static_cast<int16_t>((sample_get(i) - SAMPLE_ZERO) * STEP_OF_16_BIT);
}

uint8_t load_sound_file(const char* path) {
    return imported_load(path, &sound_conversion_panel, read_sound);
}

void sound_panel_waits(uint8_t waits) {
    panel_waits = waits;
}

uint8_t save_wav_file(const char* path) {
    return save_sound(path, pc::SOUND_WAV);
}

uint8_t save_aif_file(const char* path) {
    return save_sound(path, pc::SOUND_AIFF);
}
