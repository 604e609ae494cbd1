// Directory entries by name: delete (41h), attributes (43h) and rename (56h). Read-only is the one
// attribute a host file keeps: it is the lack of the owner's write permission. Directories show the
// directory attribute; host names that start with a dot show as hidden.
#pragma once

#include <cstdint>

#include "pc/dos_critical.h"
#include "pc/dos_drives.h"
#include "pc/dos_result.h"

namespace pc {

// The entry a path names (absent when there is none yet), the drive's directory read on the way; an
// ignored read found nothing, so the call fails with `not_found`.
DosResult<DosTarget> read_target(const DosDrives& drives, DosCritical& critical, const char* path,
                                 uint16_t not_found);

class DosEntries {
  public:
    DosEntries(DosDrives& drives, DosCritical& critical) : drives_(drives), critical_(critical) {}

    // Directories and read-only files are refused.
    uint16_t remove(const char* path);
    DosResult<uint16_t> attributes(const char* path);
    // Only the read-only bit changes anything on the host; a folder keeps its permissions.
    uint16_t set_attributes(const char* path, uint16_t attributes);
    // Within one drive, to a name that is not taken.
    uint16_t rename(const char* from, const char* to);
    // As rename, but a file under `to` that is not read-only is replaced in one step: the host file
    // keeps its name, permissions and owner, and through a link the file it points at is replaced.
    uint16_t replace(const char* from, const char* to);

  private:
    // The existing entry a path names, the drive's directory read on the way.
    DosResult<DosTarget> existing(const char* path);
    // The source and destination of a rename or replace, on one drive; the destination's entry is
    // absent when the name is free.
    uint16_t move_ends(const char* from, const char* to, DosTarget& source, DosTarget& dest);
    // The write that changes the directory: 0 to go on, else the error; `ignored` when the change must
    // be left out though the call reports success.
    uint16_t write_directory(uint8_t drive, bool& ignored);
    // Tells the drives of a move's two folders; `result` passes through.
    uint16_t moved(const DosTarget& source, const DosTarget& dest, uint16_t result);

    DosDrives& drives_;
    DosCritical& critical_;
};

}  // namespace pc
