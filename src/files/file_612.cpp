/*
 * Loads and saves the raw sample image by passing a reader to staged_load and a writer to
 * safe_save. Both callbacks move the 64-byte front first and then sample_store in one piece.
 */
#include "files/file_612.h"

#include <cstring>

#include "files/file_access.h"
#include "files/safe_save.h"
#include "files/sample_staging.h"
#include "frame/program_state.h"
#include "pc/lib/dos.h"

namespace {

uint8_t read_612(const char* path, SampleHeader* header) {
    const int16_t handle = safe_open(path, OPEN_READ);
    if (handle == NO_FILE) return 0;
    uint8_t front[FILE_612_FRONT_BYTES];
    uint8_t ok = safe_read(handle, front, sizeof front) == sizeof front &&
                 safe_read(handle, sample_store, SAMPLE_STORE_BYTES) == SAMPLE_STORE_BYTES;
    // The header is copied only after both reads came back full, so a short file leaves the
    // caller's header untouched.
    if (ok) std::memcpy(header->bytes, front, SAMPLE_HEADER_BYTES);
    pc::dos_close(handle);
    return ok;
}

uint8_t write_612(SaveFile* file) {
    uint8_t front[FILE_612_FRONT_BYTES] = {};
    std::memcpy(front, program_state.sample_header.bytes, SAMPLE_HEADER_BYTES);
    return save_file_write(file, front, sizeof front) &&
           save_file_write(file, sample_store, SAMPLE_STORE_BYTES);
}

}  // namespace

uint8_t load_612_file(const char* path) {
    return staged_load(path, read_612);
}

uint8_t save_612_file(const char* path) {
    return safe_save(path, write_612);
}
