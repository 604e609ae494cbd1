/*
 * Gives programs C-style DOS calls over the Dos object, which hands the work to its parts for
 * files, directory entries, drives, searches, console and memory. Each call first fetches that
 * object through dos(), or calls platform_call itself, then turns the outcome into a plain return
 * value. Failures go through answer or status, which store the code that dos_error() later reads
 * and return the failure value, -1 throughout.
 */
#include "pc/lib/dos.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "pc/dos.h"
#include "pc/lib/memory.h"
#include "pc/lib/program.h"

namespace pc {

namespace {

// Going through platform_call makes every library call a platform call too, even one that then
// does nothing.
Dos& dos() {
    return platform_call().dos();
}

// A failed call leaves its code for dos_error() and answers `failed`.
template <class T, class U>
T answer(Dos& d, const DosResult<U>& result, T failed) {
    // Success leaves the stored error as it was, so dos_error() says something about a call only
    // after that call has failed.
    if (result.ok()) return static_cast<T>(result.value);
    d.set_error(result.error);
    return failed;
}

// For operations that yield a bare error code, where 0 means success.
int16_t status(Dos& d, uint16_t error) {
    if (error == 0) return 0;
    d.set_error(error);
    return -1;
}

}  // namespace

uint16_t dos_error() {
    return dos().error();
}

int16_t dos_create(const char* path, uint16_t attributes) {
    Dos& d = dos();
    return answer<int16_t>(d, d.files().create(path, attributes), -1);
}

int16_t dos_create_new(const char* path, uint16_t attributes) {
    Dos& d = dos();
    return answer<int16_t>(d, d.files().create(path, attributes, DosFiles::Create::New), -1);
}

int16_t dos_open(const char* path, uint8_t access) {
    Dos& d = dos();
    return answer<int16_t>(d, d.files().open(path, access), -1);
}

int16_t dos_close(int16_t handle) {
    Dos& d = dos();
    return status(d, d.files().close(handle));
}

int32_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    Dos& d = dos();
    // The 32-bit result keeps large counts apart from failure: 65535 bytes read comes back as
    // 65535, whereas in 16 bits it would equal -1.
    return answer<int32_t>(d, d.files().read(handle, buffer, count), -1);
}

int32_t dos_write(int16_t handle, const void* buffer, uint16_t count) {
    Dos& d = dos();
    return answer<int32_t>(d, d.files().write(handle, buffer, count), -1);
}

int32_t dos_seek(int16_t handle, int32_t offset, uint8_t origin) {
    Dos& d = dos();
    return answer<int32_t>(d, d.files().seek(handle, offset, origin), -1);
}

int16_t dos_delete(const char* path) {
    Dos& d = dos();
    return status(d, d.entries().remove(path));
}

int16_t dos_get_attributes(const char* path) {
    Dos& d = dos();
    return answer<int16_t>(d, d.entries().attributes(path), -1);
}

int16_t dos_set_attributes(const char* path, uint16_t attributes) {
    Dos& d = dos();
    return status(d, d.entries().set_attributes(path, attributes));
}

int16_t dos_rename(const char* from, const char* to) {
    Dos& d = dos();
    return status(d, d.entries().rename(from, to));
}

int16_t dos_replace(const char* from, const char* to) {
    Dos& d = dos();
    return status(d, d.entries().replace(from, to));
}

int16_t dos_lock(int16_t handle, uint32_t offset, uint32_t length, bool unlock) {
    Dos& d = dos();
    return status(d, d.files().lock(handle, offset, length, unlock));
}

int16_t dos_get_file_time(int16_t handle, uint16_t* date, uint16_t* time) {
    Dos& d = dos();
    const DosResult<DosStamp> stamp = d.files().stamp(handle);
    // On failure neither date nor time is written.
    if (!stamp.ok()) return status(d, stamp.error);
    *date = stamp.value.date;
    *time = stamp.value.time;
    return 0;
}

void dos_get_date_time(uint16_t* date, uint16_t* time) {
    // Called for its platform call alone; the time comes from the host clock.
    dos();
    const DosStamp now = dos_stamp_of(std::time(nullptr));
    *date = now.date;
    *time = now.time;
}

uint8_t dos_select_drive(uint8_t drive) {
    Dos& d = dos();
    d.drives().select(drive);
    // The drive count comes back whether or not the selection took effect; dos_get_drive tells
    // which drive is current.
    return d.drives().count();
}

uint8_t dos_get_drive() {
    return dos().drives().current();
}

int16_t dos_change_directory(const char* path) {
    Dos& d = dos();
    return status(d, d.change_directory(path));
}

int16_t dos_get_directory(uint8_t drive, char* buffer64) {
    Dos& d = dos();
    const DosResult<std::string> dir = d.directory(drive);
    if (!dir.ok()) return status(d, dir.error);
    // The extra byte copies the terminating zero, so the buffer needs room for the path plus one.
    std::memcpy(buffer64, dir.value.c_str(), dir.value.size() + 1);
    return 0;
}

int16_t dos_find_first(const char* mask, uint16_t attributes, DosFindData* data) {
    Dos& d = dos();
    return status(d, d.finder().first(mask, attributes, data));
}

int16_t dos_find_next(DosFindData* data) {
    Dos& d = dos();
    return status(d, d.finder().next(data));
}

const char* dos_getenv(const char* name) {
    return dos().environment().get(name);
}

// DL = FFh asks 06h for input instead; this output call has no way to answer it.
void dos_direct_console_output(uint8_t ch) {
    constexpr uint8_t INPUT_REQUEST = 0xFF;
    Dos& d = dos();
    if (ch == INPUT_REQUEST) return;
    const char byte = static_cast<char>(ch);
    d.console().write(std::string_view(&byte, 1));
}

void dos_write_stdout(const char* text) {
    Dos& d = dos();
    // A null text writes nothing. Longer texts are capped before the cast to 16 bits: 70000
    // characters send the first 65535, where a bare cast would wrap to 4464.
    if (text == nullptr) return;
    // Like the library's puts, nobody looks at whether the standard output took the text.
    static_cast<void>(
        d.files().write(1, text, static_cast<uint16_t>(std::min<size_t>(std::strlen(text), UINT16_MAX))));
}

int16_t dos_exec(const char* program, const char* const* args) {
    Dos& d = dos();
    return answer<int16_t>(d, d.exec(program, args), -1);
}

void dos_terminate(uint8_t status) {
    platform_call();
    // Never returns to the caller: the exception unwinds the program's stack, running destructors
    // on the way, and carries the exit status.
    throw ProgramExit{status};
}

uint8_t* dos_alloc_far(uint32_t bytes) {
    Dos& d = dos();
    uint8_t* block = d.memory().allocate(bytes);
    // The allocator reports failure only as null, so the error code is chosen here instead of
    // coming from a result.
    if (block == nullptr) d.set_error(DOS_ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

void dos_free_far(uint8_t* block) {
    dos().memory().release(block);
}

}  // namespace pc
