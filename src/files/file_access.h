// Guarded file access for the sample files: opens, reads and writes through DOS that catch a DOS
// critical error met during the call and tell the user about a failed open or write.
#pragma once

#include <cstdint>

constexpr int16_t NO_FILE = -1;

// How safe_open opens: for reading, created empty for writing, or created only where the name is
// free (no text translation either way).
enum : uint8_t { OPEN_READ, OPEN_CREATE, OPEN_CREATE_NEW };

// The texts written at the text cursor for a failed open or write.
extern const char* const READ_ONLY_TEXT;
extern const char* const NOT_FOUND_TEXT;
extern const char* const WRITE_FAILED_TEXT;

// The handle, or NO_FILE. A critical error shows its panel; any other failure prints the read-only
// text when the file exists and the not-found text when it does not; OPEN_CREATE_NEW on a taken
// name tells nothing (dos_error() says so). A handle DOS gave despite a critical error is still
// answered.
[[nodiscard]] int16_t safe_open(const char* path, uint8_t mode);
// safe_open for a file written in place of `target`: a refusal is told as it would be of the
// target, whose existence is what the user knows of.
[[nodiscard]] int16_t safe_open_for(const char* path, uint8_t mode, const char* target);
// The bytes read (fewer at the end of the file), or 0 after a read error or a critical error;
// nothing is shown.
[[nodiscard]] uint16_t safe_read(int16_t handle, void* buffer, uint16_t count);
// 1 when all `count` bytes were written; otherwise 0, with the handle closed and the file named by
// `path` deleted (a short write without a critical error prints the write-failed text).
[[nodiscard]] uint8_t safe_write(const char* path, int16_t handle, const void* buffer, uint16_t count);

// Shows the text of a recorded critical_error_code (1 to 13) centred in the red panel until a key
// or a click.
void critical_error_show(uint8_t code);
// Shows the critical error recorded since critical_error_code was cleared, if any, and clears it:
// 1 when there was one.
uint8_t critical_error_told();
// The read-only text when `path` exists, the not-found text when it does not.
void open_refused_print(const char* path);
