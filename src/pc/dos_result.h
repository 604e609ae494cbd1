// What a DOS service answers inside the emulated PC: a value, or the DOS error code that the
// program's library later reports through dos_error().
#pragma once

#include <cerrno>
#include <cstdint>

#include "pc/lib/dos.h"

namespace pc {

template <class T>
struct [[nodiscard]] DosResult {
    T value{};
    uint16_t error = 0;  // 0: the call succeeded

    static DosResult fail(uint16_t code) { return {T{}, code}; }
    [[nodiscard]] bool ok() const { return error == 0; }
};

// The DOS error for a host call that failed with `host_errno`.
inline uint16_t dos_error_of_errno(int host_errno) {
    switch (host_errno) {
        case ENOENT:
            return DOS_ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return DOS_ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return DOS_ERROR_TOO_MANY_FILES;
        default:
            return DOS_ERROR_ACCESS_DENIED;
    }
}

}  // namespace pc
