#include "files/file_smp.h"

#include <cstdio>
#include <cstring>

#include "data/file_panels.h"
#include "files/byte_stream.h"
#include "files/file_access.h"
#include "files/sample_staging.h"
#include "frame/program_state.h"
#include "pc/lib/dos.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"

int32_t smp_field(const uint8_t* bytes) {
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

namespace {

struct TextField {
    uint16_t at, length;
};
constexpr TextField TYPE_FIELD = {0, 18}, VERSION_FIELD = {18, 4}, COMMENT_FIELD = {22, 60},
                    NAME_FIELD = {82, 30};

// Rates from this many thousand samples a second on are not believed.
constexpr int32_t RATE_LIMIT_THOUSANDS = 50000;

constexpr uint8_t VALUE_ATTRIBUTE = 0x71;
constexpr uint16_t NAME_ROW = 11, NAME_COL = 16;
constexpr uint16_t TYPE_ROW = 12, TYPE_COL = 21;
constexpr uint16_t COMMENT_ROW = 14, COMMENT_COL = 10;
constexpr uint16_t COUNT_COL = 32, INPUT_ROW = 15, OUTPUT_ROW = 16;
constexpr uint16_t BAR_ROW = 9, BAR_COL = 28, BAR_WIDTH = 24;

// The panel is drawn at these steps of the input index.
constexpr int32_t STEP = 1024, OUTPUT_STEP_OFFSET = 512;

int32_t point_count() {
    return smp_field(program_state.smp_header + SMP_COUNT_AT);
}

// The text of a field up to its first NUL, or the whole field.
void field_append(char* text, const TextField& field) {
    const auto* bytes = reinterpret_cast<const char*>(program_state.smp_header + field.at);
    const void* nul = std::memchr(bytes, '\0', field.length);
    std::strncat(text, bytes, nul ? static_cast<const char*>(nul) - bytes : field.length);
}

void value_show(uint16_t row, uint16_t col, const char* text) {
    mouse_hide();
    cursor_set(row, col);
    put_string(text, VALUE_ATTRIBUTE);
    mouse_show();
}

void smp_show_info() {
    char text[COMMENT_FIELD.length + 1] = "";
    field_append(text, NAME_FIELD);
    value_show(NAME_ROW, NAME_COL, text);
    text[0] = '\0';
    field_append(text, TYPE_FIELD);
    std::strcat(text, " ");
    field_append(text, VERSION_FIELD);
    value_show(TYPE_ROW, TYPE_COL, text);
    text[0] = '\0';
    field_append(text, COMMENT_FIELD);
    value_show(COMMENT_ROW, COMMENT_COL, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(point_count()));
    value_show(INPUT_ROW, COUNT_COL, text);
}

void output_count_show(uint16_t stored) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", stored);
    value_show(OUTPUT_ROW, COUNT_COL, text);
}

// Percent of the input read, in thousands of points; a file of fewer than 1000 points shows 0 %
// until it is through.
int32_t percent_read(int32_t i, int32_t c) {
    if (c < 1000) return i >= c ? 100 : 0;
    return (i / 1000) * 100 / (c / 1000);
}

// The bar is drawn only when its percentage changes: a redraw of the same bar shows nothing new.
void progress(int32_t percent, int32_t* shown) {
    if (percent == *shown) return;
    *shown = percent;
    progress_bar(1, static_cast<uint16_t>(percent), 100, BAR_ROW, BAR_COL, BAR_WIDTH, VALUE_ATTRIBUTE);
}

// Points stored between two dropped candidates, chosen by how far C overshoots a multiple of the
// store's length.
int32_t run_length(int32_t c) {
    if (c <= SAMPLE_COUNT) return c;
    const int32_t r = c % SAMPLE_COUNT;
    if (r < 5376) return 6;
    if (r <= 6450) return 5;
    if (r <= 8063) return 4;
    if (r <= 10751) return 3;
    if (r <= 16127) return 2;
    return 1;
}

// The top 12 bits of the signed point, turned into offset binary.
uint16_t sample_of(uint16_t point) {
    return static_cast<uint16_t>(((point >> 4) + SAMPLE_ZERO) & 0xFFF);
}

uint8_t smp_convert(ByteStream* stream) {
    const int32_t c = point_count();
    const int32_t skip = c > 2 * SAMPLE_COUNT ? c / SAMPLE_COUNT - 1 : 0;
    const int32_t run = run_length(c);
    int32_t skipped = 0, in_run = 0, i = 0, shown = -1;
    uint16_t o = 0;
    for (; i < c && o < SAMPLE_COUNT; ++i) {
        if (i % STEP == 0) progress(percent_read(i, c), &shown);
        if (i % STEP == OUTPUT_STEP_OFFSET) output_count_show(o);
        uint8_t p[2];
        if (stream_read(stream, p, 2) != 2) {
            pc::dos_write_stdout("\nError reading file");
            return 0;
        }
        if (skipped < skip) {
            ++skipped;
            continue;
        }
        skipped = 0;
        if (in_run == run) {
            in_run = 0;
        } else {
            ++in_run;
            sample_set(o++, sample_of(static_cast<uint16_t>(p[0] | p[1] << 8)));
        }
    }
    progress(percent_read(i, c), &shown);
    output_count_show(o);
    return 1;
}

// The trailer lies right after the C points; a C that puts it outside the file is refused before
// it is used in any sum.
uint8_t trailer_read(ByteStream* stream, uint8_t* trailer) {
    const int32_t c = point_count();
    const int32_t size = stream_size(stream);
    const int32_t frame = SMP_HEADER_BYTES + SMP_TRAILER_BYTES;
    if (c <= 0 || size < frame || c > (size - frame) / 2) return 0;
    return stream_seek(stream, SMP_HEADER_BYTES + 2 * c) &&
           stream_read(stream, trailer, SMP_TRAILER_BYTES) == SMP_TRAILER_BYTES &&
           smp_field(trailer + SMP_RATE_AT) / 1000 <= RATE_LIMIT_THOUSANDS;
}

uint8_t read_smp(const char* path, SampleHeader*) {
    uint8_t* header = program_state.smp_header = pc::dos_alloc_far(SMP_HEADER_BYTES);
    uint8_t* trailer = program_state.smp_trailer = pc::dos_alloc_far(SMP_TRAILER_BYTES);
    ByteStream stream;
    stream.handle = NO_FILE;
    uint8_t ok = header && trailer && stream_open(&stream, path);
    if (ok) {
        sample_store_clear();
        ok = stream_read(&stream, header, SMP_HEADER_BYTES) == SMP_HEADER_BYTES &&
             trailer_read(&stream, trailer);
    }
    if (ok) {
        smp_show_info();
        ok = stream_seek(&stream, SMP_HEADER_BYTES) && smp_convert(&stream);
    }
    stream_close(&stream);
    pc::dos_free_far(trailer);
    pc::dos_free_far(header);
    program_state.smp_header = program_state.smp_trailer = nullptr;
    return ok;
}

}  // namespace

uint8_t load_smp_file(const char* path) {
    return imported_load(path, &smp_conversion_panel, read_smp);
}
