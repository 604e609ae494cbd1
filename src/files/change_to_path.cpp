#include "files/change_to_path.h"

#include "files/drive_switch.h"
#include "pc/lib/dos.h"

namespace {

// The drive of a DOS path, upper-cased, or 0 when the path names none.
char drive_letter(const char* path) {
    if (path[0] == '\0' || path[1] != ':') return 0;
    const char c = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    return c >= 'A' && c <= 'Z' ? c : 0;
}

}  // namespace

void change_to_path(const char* path) {
    const char letter = drive_letter(path);
    if (!letter) return;
    if (drive_switch(static_cast<uint8_t>(letter - 'A' + 1))) pc::dos_change_directory(path);
}
