#include "files/safe_save.h"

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
constexpr char TEMP_MASK[] = "~SAVE???.$$$";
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

// Removes `name` when it is a temporary file of a save that never ended. It is removed while held
// locked, so no other save can take it meanwhile; a fresh file (not locked yet, or closed a
// moment before it takes the target's place) is left alone.
void stale_remove(const char* name) {
    const int16_t handle = pc::dos_open(name, pc::DOS_OPEN_READ_WRITE);
    if (handle < 0) return;
    uint16_t date = 0, time = 0, now_date = 0, now_time = 0;
    if (pc::dos_lock(handle, 0, LOCK_BYTES) == 0 && pc::dos_get_file_time(handle, &date, &time) == 0) {
        pc::dos_get_date_time(&now_date, &now_time);
        if (minutes_of(now_date, now_time) - minutes_of(date, time) >= STALE_MINUTES) pc::dos_delete(name);
    }
    pc::dos_close(handle);
}

// The temporary files left in the target's directory go before a new one is made; nothing of this
// is told, the target's own failures are.
void stale_sweep(const char* path) {
    char mask[SAVE_PATH_BYTES], name[SAVE_PATH_BYTES];
    if (!beside(path, TEMP_MASK, mask)) return;
    pc::DosFindData found{};
    for (int16_t r = pc::dos_find_first(mask, 0, &found); r == 0 && !critical_error_code;
         r = pc::dos_find_next(&found)) {
        if (beside(path, found.name, name) && !same_name(name, path)) stale_remove(name);
    }
    critical_error_code = 0;
}

// The new file under the first temporary name beside the target that is free (never the target's
// own, even while the target does not exist yet). It is created only where the name is free, on
// the host too, so two saves into one folder never share one, and locked while the save holds it.
bool create_beside(SaveFile* f) {
    const size_t dir = directory_length(f->path);
    for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "~SAVE%03d.$$$", n);
        if (!beside(f->path, leaf, f->temp)) break;
        if (same_name(f->temp + dir, f->path + dir)) continue;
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
    stale_sweep(f->path);
    return create_beside(f);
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
