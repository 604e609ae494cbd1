#include "files/safe_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/file_access.h"
#include "frame/interrupt_hooks.h"
#include "pc/lib/dos.h"
#include "screen/report.h"

namespace {

constexpr uint16_t REFUSED_ATTRIBUTES = pc::DOS_ATTR_READ_ONLY | pc::DOS_ATTR_DIRECTORY;
constexpr int TEMP_NAME_TRIES = 1000;
constexpr int SWEEP_WINDOW = 8;
// A save holds its temporary file locked while it writes it. One that nobody holds and nobody has
// written for this long was left by a save that never ended: a process killed in the middle.
constexpr int32_t STALE_MINUTES = 10;
// The lock covers the first byte: all that another save asks for.
constexpr uint32_t LOCK_BYTES = 1;
constexpr uint16_t MINUTES_PER_DAY = 24 * 60;

// The directory part of `path`, drive included: everything up to its last ':' or '\'.
size_t directory_length(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i)
        if (path[i] == ':' || path[i] == '\\' || path[i] == '/') length = i + 1;
    return length;
}

bool same_name(const char* a, const char* b) {
    for (; *a && std::toupper(static_cast<unsigned char>(*a)) == std::toupper(static_cast<unsigned char>(*b));
         ++a, ++b) {
    }
    return *a == *b;
}

// `leaf` in the directory of `path`; false when it is too long.
bool beside(const char* path, const char* leaf, char* name) {
    const int length =
        std::snprintf(name, SAVE_PATH_BYTES, "%.*s%s", static_cast<int>(directory_length(path)), path, leaf);
    return length >= 0 && length < SAVE_PATH_BYTES;
}

// A packed DOS date and time as minutes since 1-Jan-1980.
int32_t minutes_of(uint16_t date, uint16_t time) {
    static constexpr uint16_t DAYS_BEFORE_MONTH[] = {0,   0,   31,  59,  90,  120, 151,
                                                     181, 212, 243, 273, 304, 334};
    const int32_t year = date >> 9, month = (date >> 5) & 15, day = date & 31;
    const bool leap = year % 4 == 0;  // 1980 to 2107: every fourth year, 2100 aside
    int32_t days = year * 365 + (year + 3) / 4 + DAYS_BEFORE_MONTH[month < 13 ? month : 0] + day;
    if (leap && month > 2) ++days;
    return days * MINUTES_PER_DAY + (time >> 11) * 60 + ((time >> 5) & 63);
}

// The temporary name number `n` beside the target; false when it is too long.
bool temp_name(const char* path, int n, char* name) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~SAVE%03d.$$$", n);
    return beside(path, leaf, name);
}

bool is_target(const char* path, const char* name) {
    const size_t dir = directory_length(path);
    return same_name(name + dir, path + dir);
}

// What stands under a temporary name after a look at it: nothing (the name is free, or the folder
// cannot be reached and the save tells why), a file kept, or nothing since it was removed.
enum class Left { None, Kept, Removed };

// Removes `name` when it is a temporary file of a save that never ended. It is removed while held
// locked, so no other save can take it meanwhile; a fresh file (not locked yet, or closed a
// moment before it takes the target's place) is left alone.
Left stale_remove(const char* name) {
    const int16_t handle = pc::dos_open(name, pc::DOS_OPEN_READ_WRITE);
    critical_error_code = 0;
    if (handle < 0) return pc::dos_error() == pc::DOS_ERROR_ACCESS_DENIED ? Left::Kept : Left::None;
    uint16_t date = 0, time = 0, now_date = 0, now_time = 0;
    Left left = Left::Kept;
    if (pc::dos_lock(handle, 0, LOCK_BYTES) == 0 && pc::dos_get_file_time(handle, &date, &time) == 0) {
        pc::dos_get_date_time(&now_date, &now_time);
        if (minutes_of(now_date, now_time) - minutes_of(date, time) >= STALE_MINUTES &&
            pc::dos_delete(name) >= 0)
            left = Left::Removed;
    }
    pc::dos_close(handle);
    critical_error_code = 0;
    return left;
}

// Saves take the first free temporary name, so the files of killed saves sit mostly among the
// first names: a save looks at each name in turn up to the first free one, and answers its number.
// A killed save's file behind a gap (the saves before it since ended) is met by the window of names
// that moves on each minute, so every name is looked at within TEMP_NAME_TRIES / SWEEP_WINDOW
// minutes of saves. The folder is never listed for it: a save costs the same in a folder of 10 or
// 100 000 files. Nothing of this is told; the target's own failures are.
int stale_sweep(const char* path) {
    char name[SAVE_PATH_BYTES];
    int first = 0;
    for (; first < TEMP_NAME_TRIES && temp_name(path, first, name); ++first)
        if (!is_target(path, name) && stale_remove(name) != Left::Kept) break;
    uint16_t date = 0, time = 0;
    pc::dos_get_date_time(&date, &time);
    const int window = minutes_of(date, time) % (TEMP_NAME_TRIES / SWEEP_WINDOW) * SWEEP_WINDOW;
    for (int n = std::max(window, first + 1); n < window + SWEEP_WINDOW; ++n)
        if (temp_name(path, n, name) && !is_target(path, name)) static_cast<void>(stale_remove(name));
    return first;
}

// The new file under the first temporary name beside the target that is free, from `first` on
// (never the target's own, even while the target does not exist yet). It is created only where the
// name is free, on the host too, so two saves into one folder never share one, and locked while
// the save holds it.
bool create_beside(SaveFile* f, int first) {
    for (int n = first; n < TEMP_NAME_TRIES && temp_name(f->path, n, f->temp); ++n) {
        if (is_target(f->path, f->temp)) continue;
        f->handle = safe_open_for(f->temp, OPEN_CREATE_NEW, f->path);
        if (f->handle != NO_FILE) {
            static_cast<void>(pc::dos_lock(f->handle, 0, LOCK_BYTES));
            return true;
        }
        if (pc::dos_error() != pc::DOS_ERROR_FILE_EXISTS) {
            f->temp[0] = '\0';
            return false;  // told
        }
    }
    f->temp[0] = '\0';
    open_refused_print(f->path);
    return false;
}

uint8_t save_file_begin(SaveFile* f) {
    if (!save_allowed(f->path)) return 0;
    return create_beside(f, stale_sweep(f->path));
}

// A DOS call that changes the directory went through only when no critical error was ignored on it.
bool done(int16_t result) {
    const bool ok = result >= 0 && !critical_error_code;
    critical_error_code = 0;
    return ok;
}

// Puts the new file in the target's place, in one step.
bool save_file_commit(SaveFile* f) {
    critical_error_code = 0;
    const int16_t closed = pc::dos_close(f->handle);
    f->handle = NO_FILE;
    if (!done(closed) || !done(pc::dos_replace(f->temp, f->path))) return false;
    f->temp[0] = '\0';
    return true;
}

// Whatever stage a save reached: the new file goes.
void save_file_abandon(SaveFile* f) {
    if (f->handle != NO_FILE) pc::dos_close(f->handle);
    f->handle = NO_FILE;
    if (f->temp[0]) pc::dos_delete(f->temp);
    f->temp[0] = '\0';
    critical_error_code = 0;
}

}  // namespace

uint8_t save_allowed(const char* path) {
    const int16_t attributes = pc::dos_get_attributes(path);
    critical_error_code = 0;
    if (attributes < 0 || !(attributes & REFUSED_ATTRIBUTES)) return 1;
    report_text(READ_ONLY_TEXT);
    return 0;
}

uint8_t save_file_write(SaveFile* f, const void* data, uint16_t count) {
    if (safe_write(f->temp, f->handle, data, count)) return 1;
    f->handle = NO_FILE;
    f->temp[0] = '\0';
    return 0;
}

uint8_t safe_save(const char* path, SaveWriter write) {
    SaveFile f{path, {}, NO_FILE};
    try {
        if (!save_file_begin(&f)) return 0;
        if (write(&f) && save_file_commit(&f)) return 1;
        if (f.handle == NO_FILE && f.temp[0]) open_refused_print(path);
    } catch (...) {
        save_file_abandon(&f);
        throw;
    }
    save_file_abandon(&f);
    return 0;
}
