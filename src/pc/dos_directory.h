// One host folder as a DOS directory: its regular files and sub-folders under the names DOS shows,
// with DOS attributes, sizes and packed times.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct DosStamp {
    uint16_t time = 0, date = 0;  // packed as DOS packs them
};
// Dates before 1980 cannot be packed; they show as 1-Jan-1980.
DosStamp dos_stamp_of(time_t when);

struct DosDirEntry {
    std::string host_name;
    std::string dos_name;
    uint8_t attributes = 0;
    uint32_t size = 0;
    uint16_t time = 0, date = 0;  // packed as DOS packs them

    bool is_directory() const;
    bool is_read_only() const;
};

// In the order the host lists the folder (readdir's), as DOS gives a directory's entries: unsorted.
// Host names starting with a dot are hidden. Devices, pipes, sockets and broken
// links are left out: opening one could hang or fail in ways no disk does. A folder that cannot be
// read lists as empty.
std::vector<DosDirEntry> list_folder(const std::filesystem::path& folder);

// The entry shown as `dos_name` (upper-case 8.3), or null.
const DosDirEntry* find_entry(const std::vector<DosDirEntry>& entries, std::string_view dos_name);

// The "." or ".." entry DOS gives for a sub-directory, dated as `folder`.
DosDirEntry dot_entry(const std::string& name, const std::filesystem::path& folder);

}  // namespace pc
