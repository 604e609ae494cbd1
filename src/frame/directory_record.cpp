#include "frame/directory_record.h"

#include <cstring>

#include "pc/lib/dos.h"

void directory_record(char* d, size_t size) {
    d[0] = static_cast<char>('A' + pc::dos_get_drive());
    d[1] = ':';
    d[2] = '\\';
    char directory[64] = {};
    if (pc::dos_get_directory(0, directory) < 0) directory[0] = '\0';
    std::strncpy(d + 3, directory, size - 4);
    d[size - 1] = '\0';
}

// The directory first, on its own drive, then the drive: the order DOS needs, since a directory
// change with a drive letter leaves the current drive as it is.
void directory_restore(const char* d) {
    pc::dos_change_directory(d);
    pc::dos_select_drive(static_cast<uint8_t>(d[0] - 'A'));
}
