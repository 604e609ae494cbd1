/*
 * Turns reading, writing, playing, transfers and the channel scan into steps that answer 1 or 0
 * and share one sample, one MIDI channel and one report line. Each of these steps clears the line
 * first, so that an older failure cannot pass for its own; step_end and transfer_end then supply a
 * general text or window when the work failed. subcommand_start has to come before them, since it
 * resets the whole program state.
 */
#include "frame/subcommand_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/host_requests.h"
#include "data/file_panels.h"
#include "data/midi_windows.h"
#include "files/format_by_content.h"
#include "files/safe_save.h"
#include "files/sample_formats.h"
#include "frame/program_load.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "midi/connection_commands.h"
#include "midi/midi_channel.h"
#include "midi/sample_transfer.h"
#include "sample/sample_store.h"
#include "screen/report.h"

namespace {

// A step's result; a failure that reported nothing of its own gets the command's own error text.
int step_end(int ok, const char* fallback) {
    if (!ok) report_keep(fallback);
    return ok;
}

// A failed transfer that reported nothing of its own (a card switched off) tells it with `window`.
int transfer_end(int ok, const WindowImage* window) {
    if (!ok) report_window(window);
    return ok;
}

int read_as(const SampleFormat& format, const char* dos_path) {
    report_clear();
    // Emptied first because the test after the read takes any text found here as this file's
    // reason.
    sample_read_reason[0] = '\0';
    const int ok = format.read(dos_path);
    // The reader's own reason goes in before step_end offers the general load error.
    if (!ok && sample_read_reason[0]) report_keep(sample_read_reason);
    return step_end(ok, load_error_panel.lines[0].text);
}

}  // namespace

int subcommand_start(uint8_t channel) {
    program_load();
    // Set only after program_load, which would put quick_transfer_end back to 0.
    reports_to_line = 1;
    quick_transfer_end = 1;
    report_clear();
    midi_channel = channel;
    return start_up_for_subcommand();
}

void subcommand_end(uint8_t closed) {
    shut_down(closed);
}

const char* subcommand_reason() {
    return report_line;
}

int subcommand_writes(const char* extension) {
    return sample_format_for(extension).write != nullptr;
}

int subcommand_read(const char* dos_path) {
    return read_as(sample_format_of(dos_path), dos_path);
}

int subcommand_read_by_content(const char* dos_path, const char** format) {
    const SampleFormat& row = sample_format_by_content(dos_path);
    *format = row.extension ? row.extension : "";
    return read_as(row, dos_path);
}

int subcommand_play() {
    report_clear();
    const uint8_t listened = sample_listen();
    // The failure text is looked up even after LISTEN_PLAYED, as arguments are evaluated before
    // the call; step_end then ignores it.
    return step_end(listened == LISTEN_PLAYED, listen_failure_text(listened));
}

int subcommand_may_write(const char* dos_path) {
    report_clear();
    return save_allowed(dos_path);
}

int subcommand_write(const char* dos_path) {
    report_clear();
    return step_end(sample_writer_of(dos_path)(dos_path), write_error_panel.lines[0].text);
}

int subcommand_send() {
    report_clear();
    return transfer_end(sample_send(), &send_error_window);
}

int subcommand_fetch() {
    report_clear();
    return transfer_end(sample_fetch(), &read_error_window);
}

int subcommand_detect(void (*trying)(uint8_t channel)) {
    report_clear();
    channel_scan_notice = trying;
    const int found = channel_find();
    // The notice is a global hook, so it is taken off before another scan could call this caller's
    // function.
    channel_scan_notice = nullptr;
    return found;
}

uint8_t subcommand_channel() {
    return midi_channel;
}

// Distances are taken from the zero line, not from the mean, so a constant offset counts in the
// rms too: samples all 10 above the line give peak 10, rms 10 and dc_offset 10.
void subcommand_info(SubcommandInfo* info) {
    std::memcpy(info->settings, program_state.sample_header.bytes, sizeof info->settings);
    info->samples = SAMPLE_COUNT;
    double sum = 0, squares = 0;
    uint16_t peak = 0;
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) {
        const int v = static_cast<int>(sample_get(i)) - SAMPLE_ZERO;
        sum += v;
        // The sum needs more than 32 bits: 32256 squares of 2048 come to about 1.35e11.
        squares += static_cast<double>(v) * v;
        peak = std::max<uint16_t>(peak, static_cast<uint16_t>(std::abs(v)));
    }
    info->peak = peak;
    info->rms = std::sqrt(squares / SAMPLE_COUNT);
    info->dc_offset = sum / SAMPLE_COUNT;
}
