// DOS services (INT 21h) as a C program's DOS library offers them. Calls that can fail answer -1
// (or 0 where a count is the answer) and leave the DOS error code in dos_error().
#pragma once

#include <cstdint>

#include "pc/vector_table.h"

namespace pc {

// Error codes as DOS reports them.
constexpr uint16_t DOS_ERROR_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_ERROR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERROR_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_ERROR_TOO_MANY_FILES = 4;
constexpr uint16_t DOS_ERROR_ACCESS_DENIED = 5;
constexpr uint16_t DOS_ERROR_INVALID_HANDLE = 6;
constexpr uint16_t DOS_ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint16_t DOS_ERROR_INVALID_ACCESS = 12;
constexpr uint16_t DOS_ERROR_INVALID_DRIVE = 15;
constexpr uint16_t DOS_ERROR_NOT_SAME_DEVICE = 17;
constexpr uint16_t DOS_ERROR_NO_MORE_FILES = 18;
constexpr uint16_t DOS_ERROR_LOCK_VIOLATION = 33;
constexpr uint16_t DOS_ERROR_FILE_EXISTS = 80;
constexpr uint16_t DOS_ERROR_FAIL_ON_CRITICAL = 83;  // the critical-error handler answered fail
// The code of the last call that failed; a call that succeeds leaves it as it was.
uint16_t dos_error();

// Vectors: functions 25h and 35h.
Vector dos_get_vector(uint8_t n);
void dos_set_vector(uint8_t n, const Vector& v);

// Critical errors: DOS calls vector 24h with AH = device error word high byte (bit 7: not a disk,
// bit 0: a write), AL = drive (0 = A), DI = error code (0-12), BP:SI = device header. The handler
// answers in AL. With no handler on the vector the answer is abort.
constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;
constexpr uint8_t CRITICAL_IGNORE = 0;
constexpr uint8_t CRITICAL_RETRY = 1;
constexpr uint8_t CRITICAL_ABORT = 2;
constexpr uint8_t CRITICAL_FAIL = 3;
// NOTE: a handler may also skip DOS's frame and go straight back to the program (it pops the
// stack itself). We model that answer as this value in AL: the DOS call then fails with error 3.
constexpr uint8_t CRITICAL_RETURN_TO_PROGRAM = 0x80;

// Handle files: functions 3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h, 43h.
enum : uint8_t { DOS_OPEN_READ = 0, DOS_OPEN_WRITE = 1, DOS_OPEN_READ_WRITE = 2 };
constexpr uint16_t DOS_ATTR_READ_ONLY = 0x01, DOS_ATTR_HIDDEN = 0x02, DOS_ATTR_SYSTEM = 0x04,
                   DOS_ATTR_VOLUME = 0x08, DOS_ATTR_DIRECTORY = 0x10, DOS_ATTR_ARCHIVE = 0x20;
[[nodiscard]] int16_t dos_create(const char* path, uint16_t attributes);
// 5Bh: as 3Ch, but fails with DOS_ERROR_FILE_EXISTS when the name is taken, on the host too: two
// programs never both get the same new file.
[[nodiscard]] int16_t dos_create_new(const char* path, uint16_t attributes);
[[nodiscard]] int16_t dos_open(const char* path, uint8_t access);
int16_t dos_close(int16_t handle);                                             // 0 or -1
[[nodiscard]] int32_t dos_read(int16_t handle, void* buffer, uint16_t count);  // bytes read or -1
// Bytes written or -1; fewer than `count` when the disk is full. A count of 0 cuts the file at the
// current position.
[[nodiscard]] int32_t dos_write(int16_t handle, const void* buffer, uint16_t count);
enum : uint8_t { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };
[[nodiscard]] int32_t dos_seek(int16_t handle, int32_t offset, uint8_t origin);  // new position or -1
int16_t dos_delete(const char* path);
[[nodiscard]] int16_t dos_get_attributes(const char* path);  // attributes or -1
int16_t dos_set_attributes(const char* path, uint16_t attributes);
int16_t dos_rename(const char* from, const char* to);  // function 56h
// Not a DOS function: the emulated DOS's own replacement of `to` (absent or a file that is not
// read-only) by the file `from`, in one step on the host. The host file keeps its name, its
// permissions and owner, and a link stays a link, the file it points at replaced.
int16_t dos_replace(const char* from, const char* to);
// 5Ch: locks (or, with `unlock`, frees) bytes of an open file against the handles of other
// programs; a region another holds fails with DOS_ERROR_LOCK_VIOLATION. Closing frees it.
int16_t dos_lock(int16_t handle, uint32_t offset, uint32_t length, bool unlock = false);
// 5700h: the file's date and time, packed as a directory entry packs them.
int16_t dos_get_file_time(int16_t handle, uint16_t* date, uint16_t* time);
// 2Ah and 2Ch: the date and time now, packed as a directory entry packs them.
void dos_get_date_time(uint16_t* date, uint16_t* time);

// Drives and directories: 0Eh, 19h, 3Bh, 47h. Drive numbers: 0 = A for 0Eh/19h, 1 = A for 47h.
uint8_t dos_select_drive(uint8_t drive);  // answers the number of logical drives
uint8_t dos_get_drive();
int16_t dos_change_directory(const char* path);
// The current directory of `drive` (0 = default), without drive or leading backslash.
int16_t dos_get_directory(uint8_t drive, char* buffer64);

// Find first and next (4Eh, 4Fh) into the program's disk transfer area record.
struct DosFindData {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];  // 8.3, upper case, NUL-terminated
};
int16_t dos_find_first(const char* mask, uint16_t attributes, DosFindData* data);
int16_t dos_find_next(DosFindData* data);

// The environment block: the value of NAME, or null.
const char* dos_getenv(const char* name);

// Console: 06h (direct output, no Ctrl-C check) and standard output (handle 1).
void dos_direct_console_output(uint8_t ch);
void dos_write_stdout(const char* text);

// 4Bh: runs `program` with the null-ended argument vector `args` and waits for it to end; the
// child's exit status, or -1 when it cannot be started.
int16_t dos_exec(const char* program, const char* const* args);

// 4Ch: ends the program with `status`; does not return.
[[noreturn]] void dos_terminate(uint8_t status);

}  // namespace pc
