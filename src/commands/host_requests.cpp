#include "commands/host_requests.h"

#include <cstdio>

#include "commands/load_command.h"
#include "files/file_select.h"
#include "files/file_sound.h"
#include "files/sample_formats.h"
#include "frame/program_load.h"
#include "pc/lib/memory.h"
#include "pc/lib/sound.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace {

constexpr uint16_t DROP_PATH_BYTES = 128;
constexpr uint16_t NOTICE_ROW = 2, NOTICE_COL = 44;  // the status line, left of the format field
constexpr uint8_t NOTICE_ATTRIBUTE = 0x30;           // black on cyan, as the status line
constexpr char ANY_FILE_MASK[] = "*.*";
constexpr uint16_t NOTICE_MOST = 28;   // up to the format field
constexpr uint16_t NOTICE_TICKS = 36;  // about two seconds

// The status line under the notice while it shows; null when none shows.
SavedArea* notice_area = nullptr;
uint16_t notice_shown_at = 0;

// On the status line, left of the format field, for about two seconds; then the line as it was.
void listen_failure_show(uint8_t failure) {
    const char* text = listen_failure_text(failure);
    uint8_t cells[NOTICE_MOST * 2];
    uint16_t length = 0;
    for (; text[length] && length < NOTICE_MOST; ++length) {
        cells[2 * length] = static_cast<uint8_t>(text[length]);
        cells[2 * length + 1] = NOTICE_ATTRIBUTE;
    }
    const WindowImage notice{length, static_cast<uint16_t>(length * 2), cells};
    window_close(notice_area);
    notice_area = window_open(&notice, NOTICE_ROW, NOTICE_COL);
    notice_shown_at = tick_count_low_word();
}

// Called at every turn of the main loop: a notice that has been up long enough goes.
void notice_expire() {
    if (!notice_area || static_cast<uint16_t>(tick_count_low_word() - notice_shown_at) < NOTICE_TICKS) return;
    window_close(notice_area);
    notice_area = nullptr;
}

// Any file of the current directory: a sound file is read by the sound reader, as a drop is.
void pick_sound_file() {
    char name[FILE_NAME_BYTES] = "";
    file_select(ANY_FILE_MASK, name);
    if (name[0]) load_and_send(name);
}

}  // namespace

const char* listen_failure_text(uint8_t failure) {
    return failure == LISTEN_NO_MEMORY ? "Not enough memory to listen" : "No sound output to listen on";
}

uint8_t sample_listen() {
    auto* values = reinterpret_cast<int16_t*>(pc::dos_alloc_far(SAMPLE_COUNT * sizeof(int16_t)));
    if (!values) return LISTEN_NO_MEMORY;
    store_values(values);
    const uint8_t played = pc::sound_play(values, SAMPLE_COUNT) == 0 ? LISTEN_PLAYED : LISTEN_NO_OUTPUT;
    pc::dos_free_far(reinterpret_cast<uint8_t*>(values));
    return played;
}

void host_requests_load() {
    notice_area = nullptr;
    notice_shown_at = 0;
}

int16_t host_request_handler(const MouseSnapshot*, KeyCode) {
    notice_expire();
    char path[DROP_PATH_BYTES];
    const int16_t dropped = pc::sound_dropped_file(path, DROP_PATH_BYTES);
    if (dropped == 1) load_and_send(path);
    if (dropped == -1) {
        std::snprintf(sample_read_reason, SAMPLE_READ_REASON_BYTES, "not on any drive");
        load_error_show(path);
    }
    const int16_t listening = pc::sound_listen_requested();
    const uint8_t listened = listening ? sample_listen() : uint8_t{LISTEN_PLAYED};
    if (listened != LISTEN_PLAYED) listen_failure_show(listened);
    const int16_t picking = pc::sound_pick_requested();
    if (picking) pick_sound_file();
    return dropped || listening || picking ? CONSUMED : 0;
}
