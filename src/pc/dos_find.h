// Find first and next (4Eh, 4Fh). The search lives in the reserved bytes of the program's record:
// drive, attributes, the mask in its 11-character form, the place in the listing where the next call
// goes on and the number of the directory searched (directories are numbered as they are first searched).
// Entries come in DOS name order, "." and ".." first in a sub-directory. Find first takes the folder's
// names as the drives keep them; find next reuses those while the folder stays unchanged.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos_critical.h"
#include "pc/dos_drives.h"
#include "pc/lib/dos.h"

namespace pc {

class DosFinder {
  public:
    DosFinder(DosDrives& drives, DosCritical& critical) : drives_(drives), critical_(critical) {}

    // Normal and read-only files always match; hidden, system and directory entries only when their
    // bits are among `attributes`. 0 or the DOS error (18 once nothing more matches).
    uint16_t first(const char* mask, uint16_t attributes, DosFindData* data);
    uint16_t next(DosFindData* data);

  private:
    struct Searched {
        uint8_t drive;
        std::vector<std::string> dirs;
    };
    // What a search goes through: the folder's names with the dot entries in front.
    struct Listing {
        uint32_t number = UINT32_MAX;
        timespec changed{};
        size_t dots = 0;
        std::vector<FolderName> names;
    };
    uint32_t number_of(const Searched& dir);
    uint16_t resume(DosFindData* data, bool fresh);
    const Listing& listing_of(uint32_t number, const std::filesystem::path& folder, bool fresh);

    DosDrives& drives_;
    DosCritical& critical_;
    std::vector<Searched> searched_;
    Listing listing_;
};

}  // namespace pc
