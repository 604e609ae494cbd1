// The drive letters: each mapped to a host folder, each with its own current directory, and the
// current drive. DOS paths are resolved here; none can reach outside its drive's folder, because
// every host name on the way is one the folder listing gave (never "." or "..").
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_directory.h"
#include "pc/dos_folder_names.h"
#include "pc/dos_result.h"
#include "pc/machine.h"

namespace pc {

// A path as the program gave it, taken apart against the drive table and current directories.
struct DosPath {
    uint8_t drive = 0;              // 0 = A
    std::vector<std::string> dirs;  // DOS names from the root
    std::string leaf;               // the last component as given; empty when the path ends in a directory
};

// The entry a path names, found in the host folder that holds it.
struct DosTarget {
    uint8_t drive = 0;  // 0 = A
    std::filesystem::path folder;
    std::string dos_name;              // the leaf as DOS parses it
    std::optional<DosDirEntry> entry;  // absent: no such file or folder yet

    // The host file of the entry, or the one a create makes (named as DOS stores it).
    std::filesystem::path host_path() const;
};

class DosDrives {
  public:
    explicit DosDrives(const MachineConfig& config);

    // The number of drive letters up to the last mapped one, as function 0Eh reports it.
    uint8_t count() const;
    bool mapped(uint8_t drive) const { return drive < drives_.size() && drives_[drive].has_value(); }
    uint8_t current() const { return current_; }
    // An unmapped drive leaves the current one as it is.
    void select(uint8_t drive);
    // "SUB\DIR": no drive, no leading backslash.
    std::string directory(uint8_t drive) const;

    DosResult<DosPath> parse(const char* path) const;
    // The host folder of a directory of `drive`, or null when one on the way is missing.
    std::optional<std::filesystem::path> folder(uint8_t drive, const std::vector<std::string>& dirs) const;
    // 3 when the folder is missing, 2 when the leaf is no DOS name.
    DosResult<DosTarget> target(const DosPath& path) const;
    // The names a host folder holds, as DOS shows them.
    const FolderNames& names_in(const std::filesystem::path& folder) const { return cache_.names(folder); }
    // A change made through DOS in the host folder `folder`.
    void changed(const std::filesystem::path& folder);
    // The directory the path names becomes its drive's current one.
    uint16_t change_directory(const DosPath& path);

    // "C:\HOME\ME" for an existing host path inside a mapped drive (the longest matching folder); a
    // link is named as the link, not as the file it points at.
    std::optional<std::string> dos_path_of(const std::string& host_path) const;
    // The DOS path of `host_path` (an existing file, or a new name in an existing folder) through
    // the spare drive: the last free letter, its root moved to the file's folder for this file.
    // Null when every letter is taken or the folder is missing.
    std::optional<std::string> through_spare(const std::string& host_path);

  private:
    struct Drive {
        std::filesystem::path root;  // canonical
        std::vector<std::string> cwd;
    };
    struct Location {
        uint8_t drive;
        std::vector<std::string> names;
    };
    std::optional<Location> locate_host(const std::string& host_path) const;
    void start_in(const std::string& host_cwd);

    std::array<std::optional<Drive>, 26> drives_;
    mutable FolderCache cache_;
    uint8_t current_ = 2;
    std::optional<uint8_t> spare_;
};

}  // namespace pc
