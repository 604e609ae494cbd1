#include "midi/send_sample.h"

#include <exception>

#include "data/midi_windows.h"
#include "data/s612_messages.h"
#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "midi/s612_messages.h"
#include "midi/transfer_progress.h"
#include "sample/sample_store.h"
#include "screen/report.h"

namespace {

constexpr uint16_t PROGRESS_STEP = 1000;

int16_t send_header(const uint8_t* form) {
    uint8_t header[MSG_HEADER_BYTES];
    message_form(form, MSG_HEADER_BYTES, header);
    return mpu_send(header, MSG_HEADER_BYTES);
}

int16_t send_pair(DataPair pair) {
    return mpu_write_data(pair.first) && mpu_write_data(pair.second);
}

// A send cut short by the window's close still ends its message and resets the card, so the S612
// is never left inside a dump.
struct MessageEnd {
    MessageEnd() = default;
    MessageEnd(const MessageEnd&) = delete;
    MessageEnd& operator=(const MessageEnd&) = delete;
    ~MessageEnd() {
        if (std::uncaught_exceptions() == 0) return;
        mpu_write_data(SYSEX_END);
        exchange_end(ExchangeEnd::cut_short);
    }
};

}  // namespace

int16_t send_settings() {
    header_scrub();
    const MessageEnd cut_short;
    int16_t ok = send_header(MSG_SETTINGS_DUMP);
    for (uint16_t i = 0; i < SAMPLE_HEADER_BYTES && ok; ++i)
        ok = send_pair(encode_settings_byte(program_state.sample_header.bytes[i]));
    // The S612 is left with a closed message whatever happened; the caller resets the card.
    mpu_write_data(SYSEX_END);
    if (!ok && mpu_enabled) report_window(&send_error_window);
    return ok;
}

int16_t send_wave() {
    mpu_flush_input();
    const MessageEnd cut_short;
    int16_t ok = send_header(MSG_WAVE_DUMP);
    for (uint16_t i = 0; i < SAMPLE_COUNT && ok; ++i) {
        if (i % PROGRESS_STEP == 0) transfer_progress(1, i);
        ok = send_pair(encode_sample(sample_get(i)));
    }
    if (!ok && mpu_enabled) {
        report_window(&send_error_window);
        exchange_end(ExchangeEnd::waited);
    }
    mpu_write_data(SYSEX_END);
    return ok;
}
