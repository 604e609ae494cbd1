/*
 * Turns the sample in memory into the S612's two system-exclusive messages and back. Both
 * directions go through the file front to end: 77 bytes with the settings dump and the wave dump's
 * header, then 32256 samples as byte pairs, then one closing F7. The steps share the file
 * position, so their order is the file layout. Loading runs under staged_load, so a step may store
 * data before the file is known to be good; saving runs under safe_save, which puts the new file
 * in place only on success.
 */
#include "files/file_syx.h"

#include <algorithm>

#include "data/file_panels.h"
#include "data/s612_messages.h"
#include "files/file_access.h"
#include "files/safe_save.h"
#include "files/sample_staging.h"
#include "frame/program_state.h"
#include "midi/s612_messages.h"
#include "pc/lib/dos.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

// The front of the file: the settings dump whole and the header of the wave-data dump.
constexpr uint16_t SETTINGS_END_AT = MSG_HEADER_BYTES + 2 * SAMPLE_HEADER_BYTES;  // 70
constexpr uint16_t WAVE_HEADER_AT = SETTINGS_END_AT + 1;                          // 71
constexpr uint16_t FRONT_BYTES = WAVE_HEADER_AT + MSG_HEADER_BYTES;               // 77

// The wave data goes through in runs of this many samples, one progress step each.
constexpr uint16_t RUN_SAMPLES = 1000;
// Counted in hundreds of samples, as first / 100 is in both loops: 32256 / 100 gives 322.
constexpr uint16_t PROGRESS_TOTAL = SAMPLE_COUNT / 100;

// Passed to panel_close for the import and the export panel alike, so both have to stand at this
// same corner.
constexpr int16_t PANEL_ROW = 5, PANEL_COL = 18;
constexpr uint16_t NAME_ROW = 11, NAME_COL = 35;
constexpr uint8_t VALUE_ATTRIBUTE = 0x71;
constexpr uint16_t BAR_ROW = 9, BAR_COL = 28, BAR_WIDTH = 24;

void progress(uint16_t done, uint16_t total) {
    progress_bar(1, done, total, BAR_ROW, BAR_COL, BAR_WIDTH, VALUE_ATTRIBUTE);
}

// The part of the path after its last ':' or '\'.
void name_show(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == ':' || *p == '\\') name = p + 1;
    mouse_hide();
    cursor_set(NAME_ROW, NAME_COL);
    put_string(name, VALUE_ATTRIBUTE);
    mouse_show();
}

PanelSave* panel_with_name(const PanelDef* panel, const char* path) {
    PanelSave* save = panel_show(panel);
    name_show(path);
    return save;
}

// The channel byte is not compared: a file made on any channel reads.
bool header_matches(const uint8_t* bytes, const uint8_t* form) {
    for (uint16_t i = 0; i < MSG_HEADER_BYTES; ++i)
        if (i != MSG_CHANNEL_AT && bytes[i] != form[i]) return false;
    return true;
}

// The last run is short: 32 full runs reach sample 32000 and leave 256.
uint16_t run_length(uint16_t first) {
    return static_cast<uint16_t>(std::min<int>(RUN_SAMPLES, SAMPLE_COUNT - first));
}

// NOTE: data bytes of 0x80 and above are not refused. Of a settings pair only bit 0 of the second
// byte counts and the first is taken whole; of a sample pair the low seven bits of each.
bool read_front(int16_t handle, SampleHeader* header) {
    uint8_t front[FRONT_BYTES];
    if (safe_read(handle, front, FRONT_BYTES) != FRONT_BYTES) return false;
    const uint8_t* data = front + MSG_HEADER_BYTES;
    // Decoded before the checks below; `header` is the staged copy, so a refused file leaves the
    // header in memory alone.
    for (uint16_t k = 0; k < SAMPLE_HEADER_BYTES; ++k)
        header->bytes[k] = decode_settings_byte(data[2 * k], data[2 * k + 1]);
    return header_matches(front, MSG_SETTINGS_DUMP) && front[SETTINGS_END_AT] == SYSEX_END &&
           header_matches(front + WAVE_HEADER_AT, MSG_WAVE_DUMP);
}

bool read_wave(int16_t handle) {
    uint8_t run[2 * RUN_SAMPLES];
    for (uint16_t first = 0; first < SAMPLE_COUNT; first += RUN_SAMPLES) {
        const uint16_t wanted = static_cast<uint16_t>(2 * run_length(first));
        const uint16_t got = safe_read(handle, run, wanted);
        if (got >= 2) progress(first / 100, PROGRESS_TOTAL);
        // A short read still stores the whole pairs that came and drops an odd last byte: 5 bytes
        // give 2 samples. The false below then makes staged_load discard them.
        for (uint16_t j = 0; 2 * j + 1 < got; ++j)
            sample_set(static_cast<uint16_t>(first + j),
                       decode_sample(run[2 * j] & 0x7F, run[2 * j + 1] & 0x7F));
        if (got != wanted) return false;
    }
    return true;
}

bool read_end(int16_t handle) {
    uint8_t end = 0;
    return safe_read(handle, &end, 1) == 1 && end == SYSEX_END;
}

uint8_t read_syx(const char* path, SampleHeader* header) {
    const int16_t handle = safe_open(path, OPEN_READ);
    // Nothing is shown yet, so leaving here needs no panel closed and no mouse restored.
    if (handle == NO_FILE) return 0;
    mouse_hide();
    PanelSave* panel = panel_with_name(&syx_import_panel, path);
    const uint8_t ok = read_front(handle, header) && read_wave(handle) && read_end(handle);
    // The last run's step was 320 of 322, so the full bar is drawn here.
    if (ok) progress(100, 100);
    pc::dos_close(handle);
    panel_close(PANEL_ROW, PANEL_COL, panel);
    mouse_show();
    return ok;
}

bool write_front(SaveFile* file) {
    uint8_t front[FRONT_BYTES];
    message_form(MSG_SETTINGS_DUMP, MSG_HEADER_BYTES, front);
    for (uint16_t k = 0; k < SAMPLE_HEADER_BYTES; ++k) {
        // Pair k goes to bytes 6 + 2k and 7 + 2k; the last, k = 31, fills 68 and 69, just before
        // the F7 at 70.
        const DataPair pair = encode_settings_byte(program_state.sample_header.bytes[k]);
        front[MSG_HEADER_BYTES + 2 * k] = pair.first;
        front[MSG_HEADER_BYTES + 2 * k + 1] = pair.second;
    }
    front[SETTINGS_END_AT] = SYSEX_END;
    message_form(MSG_WAVE_DUMP, MSG_HEADER_BYTES, front + WAVE_HEADER_AT);
    return save_file_write(file, front, FRONT_BYTES);
}

bool write_wave(SaveFile* file) {
    uint8_t run[2 * RUN_SAMPLES];
    for (uint16_t first = 0; first < SAMPLE_COUNT; first += RUN_SAMPLES) {
        const uint16_t count = run_length(first);
        for (uint16_t j = 0; j < count; ++j) {
            const DataPair pair = encode_sample(sample_get(static_cast<uint16_t>(first + j)));
            run[2 * j] = pair.first;
            run[2 * j + 1] = pair.second;
        }
        // A failed write has already closed and removed the new file, so no further run may be
        // tried.
        if (!save_file_write(file, run, static_cast<uint16_t>(2 * count))) return false;
        progress(first / 100, PROGRESS_TOTAL);
    }
    return true;
}

uint8_t write_syx(SaveFile* file) {
    mouse_hide();
    PanelSave* panel = panel_with_name(&syx_export_panel, file->path);
    // Has to come before write_front, which encodes the header bytes as they stand in memory.
    header_scrub();
    const uint8_t ok = write_front(file) && write_wave(file) && save_file_write(file, &SYSEX_END, 1);
    if (ok) progress(100, 100);
    panel_close(PANEL_ROW, PANEL_COL, panel);
    mouse_show();
    return ok;
}

}  // namespace

uint8_t load_syx_file(const char* path) {
    return staged_load(path, read_syx);
}

uint8_t save_syx_file(const char* path) {
    return safe_save(path, write_syx);
}
