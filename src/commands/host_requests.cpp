#include "commands/host_requests.h"

#include <cstdio>

#include "commands/load_command.h"
#include "files/file_sound.h"
#include "files/sample_formats.h"
#include "pc/lib/memory.h"
#include "pc/lib/sound.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint16_t DROP_PATH_BYTES = 128;
constexpr uint16_t NOTICE_ROW = 2, NOTICE_COL = 44;  // the status line, left of the format field
constexpr uint8_t NOTICE_ATTRIBUTE = 0x30;           // black on cyan, as the status line

void listen_failure_show(uint8_t failure) {
    cursor_set(NOTICE_ROW, NOTICE_COL);
    mouse_hide();
    put_string(listen_failure_text(failure), NOTICE_ATTRIBUTE);
    mouse_show();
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

int16_t host_request_handler(const MouseSnapshot*, KeyCode) {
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
    return dropped || listening ? CONSUMED : 0;
}
