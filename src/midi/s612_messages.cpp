#include "midi/s612_messages.h"

#include "data/s612_messages.h"
#include "frame/program_state.h"
#include "midi/midi_channel.h"
#include "midi/mpu_driver.h"
#include "sample/sample_store.h"

namespace {

volatile uint16_t& countdown() {
    return program_state.timer_countdown;
}

constexpr int16_t MIDI_STATUS = 0x80;

// A status byte other than F7 (real-time ones never reach here) ends an exclusive message: one
// inside a dump means the dump broke off there.
bool breaks_message(int16_t b) {
    return b >= MIDI_STATUS && b != SYSEX_END;
}

// The next byte of the message within a byte's wait, or -1 when none came or the message broke.
int16_t next_byte() {
    countdown() = BYTE_TICKS;
    int16_t b = -1;
    while (b == -1 && countdown() != 0) b = mpu_read_message_data();
    return breaks_message(b) ? -1 : b;
}

// Drops what is left of a dump up to its F7, for a byte's wait at most: a missing F7 is forgiven,
// a message that breaks off is not.
int16_t skip_to_end() {
    countdown() = BYTE_TICKS;
    int16_t b = -1;
    while (countdown() != 0 && b != SYSEX_END) {
        b = mpu_read_message_data();
        if (breaks_message(b)) return 0;
    }
    return 1;
}

// Sends a request and waits for the header of the dump that answers it.
int16_t request(const uint8_t* form, const uint8_t* reply_header, uint16_t ticks) {
    uint8_t message[MSG_REQUEST_BYTES];
    message_form(form, MSG_REQUEST_BYTES, message);
    if (!mpu_send(message, MSG_REQUEST_BYTES)) return 0;
    message_form(reply_header, MSG_HEADER_BYTES, message);
    return mpu_expect(message, MSG_HEADER_BYTES, ticks);
}

// The second byte of a data pair; -1 when none came or the dump ended where it was due.
int16_t second_of_pair() {
    const int16_t b = next_byte();
    return b == SYSEX_END ? -1 : b;
}

// Stores the samples of one wave block from `count` on.
int16_t receive_wave_block(const uint8_t* form, uint16_t ticks, uint16_t* count) {
    uint16_t index = *count;
    int16_t ok = request(form, MSG_WAVE_DUMP, ticks);
    bool ended = false;
    while (ok && !ended && index < SAMPLE_COUNT) {
        const int16_t first = next_byte();
        if (first == SYSEX_END) {
            ended = true;  // the block is complete
        } else {
            // A block may not end inside a sample.
            const int16_t second = first == -1 ? -1 : second_of_pair();
            ok = second != -1;
            if (ok)
                sample_set(index++, decode_sample(static_cast<uint8_t>(first), static_cast<uint8_t>(second)));
        }
    }
    // A block that filled the store may still hold bytes before its F7.
    if (ok && !ended) ok = skip_to_end();
    *count = index;
    return ok;
}

}  // namespace

void message_form(const uint8_t* form, uint16_t count, uint8_t* out) {
    for (uint16_t i = 0; i < count; ++i) out[i] = form[i];
    out[MSG_CHANNEL_AT] = midi_channel;
}

int16_t receive_settings(uint8_t* buffer) {
    mpu_flush_input();
    int16_t ok = request(MSG_SETTINGS_REQUEST, MSG_SETTINGS_DUMP, REPLY_TICKS);
    for (uint16_t i = 0; i < SAMPLE_HEADER_BYTES && ok; ++i) {
        const int16_t first = next_byte();
        const int16_t second = first == -1 || first == SYSEX_END ? -1 : second_of_pair();
        ok = second != -1;
        if (ok) buffer[i] = decode_settings_byte(static_cast<uint8_t>(first), static_cast<uint8_t>(second));
    }
    return ok && skip_to_end();
}

int16_t receive_wave_first(uint16_t* count) {
    *count = 0;
    return receive_wave_block(MSG_WAVE_REQUEST, FIRST_BLOCK_TICKS, count);
}

int16_t receive_wave_next(uint16_t* count) {
    return receive_wave_block(MSG_WAVE_NEXT_REQUEST, REPLY_TICKS, count);
}
