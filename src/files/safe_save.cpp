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

bool exists(const char* path) {
    return pc::dos_get_attributes(path) >= 0;
}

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

// A name in the target's directory that nothing has and that is not the target's own, even while
// the target does not exist yet; false when every try is taken or too long.
bool free_name_beside(const char* path, char* name) {
    const size_t dir = directory_length(path);
    for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
        const int length =
            std::snprintf(name, SAVE_PATH_BYTES, "%.*s~SAVE%03d.$$$", static_cast<int>(dir), path, n);
        if (length < 0 || length >= SAVE_PATH_BYTES) return false;
        if (!same_name(name + dir, path + dir) && !exists(name)) return true;
    }
    return false;
}

uint8_t save_file_begin(SaveFile* f, const char* path) {
    *f = SaveFile{path, {}, {}, NO_FILE};
    const int16_t attributes = pc::dos_get_attributes(path);
    if (attributes >= 0 && (attributes & REFUSED_ATTRIBUTES)) {
        report_text(READ_ONLY_TEXT);
        return 0;
    }
    if (!free_name_beside(path, f->temp)) {
        open_refused_print(path);
        return 0;
    }
    f->handle = safe_open_for(f->temp, OPEN_CREATE, path);
    if (f->handle == NO_FILE) f->temp[0] = '\0';
    return f->handle != NO_FILE;
}

// A DOS call that changes the directory went through only when no critical error was ignored on it.
bool done(int16_t result) {
    const bool ok = result >= 0 && !critical_error_code;
    critical_error_code = 0;
    return ok;
}

// Puts the new file in the target's place; the old one steps aside first and goes last.
bool save_file_commit(SaveFile* f) {
    critical_error_code = 0;
    const int16_t closed = pc::dos_close(f->handle);
    f->handle = NO_FILE;
    if (!done(closed)) return false;
    if (exists(f->path)) {
        if (!free_name_beside(f->path, f->moved)) return false;
        if (!done(pc::dos_rename(f->path, f->moved))) {
            f->moved[0] = '\0';
            return false;
        }
    }
    if (!done(pc::dos_rename(f->temp, f->path))) return false;
    f->temp[0] = '\0';
    if (f->moved[0]) pc::dos_delete(f->moved);
    f->moved[0] = '\0';
    critical_error_code = 0;
    return true;
}

// Whatever stage a save reached: the new file goes, the old one comes back to its name.
void save_file_abandon(SaveFile* f) {
    if (f->handle != NO_FILE) pc::dos_close(f->handle);
    f->handle = NO_FILE;
    if (f->temp[0]) pc::dos_delete(f->temp);
    f->temp[0] = '\0';
    if (f->moved[0]) {
        if (exists(f->path))
            pc::dos_delete(f->moved);
        else
            pc::dos_rename(f->moved, f->path);
    }
    f->moved[0] = '\0';
    critical_error_code = 0;
}

}  // namespace

uint8_t save_file_write(SaveFile* f, const void* data, uint16_t count) {
    if (safe_write(f->temp, f->handle, data, count)) return 1;
    f->handle = NO_FILE;
    f->temp[0] = '\0';
    return 0;
}

uint8_t safe_save(const char* path, SaveWriter write) {
    SaveFile f;
    if (!save_file_begin(&f, path)) return 0;
    try {
        if (write(&f) && save_file_commit(&f)) return 1;
        if (f.handle == NO_FILE && f.temp[0]) open_refused_print(path);
    } catch (...) {
        save_file_abandon(&f);
        throw;
    }
    save_file_abandon(&f);
    return 0;
}
