// Saves that never lose the old file: the new file is written under a temporary name in the
// target's directory and takes the target's place in one step once it is written whole. On any
// failure, an exception included, the old file is as it was and no temporary file is left.
#pragma once

#include <cstdint>

constexpr uint16_t SAVE_PATH_BYTES = 128;

struct SaveFile {
    const char* path;            // the target, as the user named it
    char temp[SAVE_PATH_BYTES];  // the new file while it is written; empty once gone
    int16_t handle;              // of the new file; -1 once closed
};

// Writes the whole new file with save_file_write; 1 when it did.
using SaveWriter = uint8_t (*)(SaveFile* file);

// 1 when `path` may be saved over: it is no read-only file and no directory. Otherwise 0, the
// read-only text told.
[[nodiscard]] uint8_t save_allowed(const char* path);
// 1 when `write` wrote the new file and it now stands under `path`. A target that save_allowed
// refuses is refused before anything is written; the file access texts and panels tell of the
// other failures.
[[nodiscard]] uint8_t safe_save(const char* path, SaveWriter write);
// safe_write into the new file; on 0 the new file is already closed and gone.
[[nodiscard]] uint8_t save_file_write(SaveFile* file, const void* data, uint16_t count);
