// One host folder as a DOS directory: its regular files and sub-folders under the names DOS shows,
// with DOS attributes, sizes and packed times.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_folder_names.h"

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

// The entry of one name the folder holds, as the host has it now; null when it is gone or is no
// regular file or folder (a device, pipe, socket or broken link: opening one could hang or fail in
// ways no disk does). A host name starting with a dot is hidden.
std::optional<DosDirEntry> describe_entry(const std::filesystem::path& folder, const FolderName& name);

// The "." or ".." entry DOS gives for a sub-directory, dated as `folder`.
DosDirEntry dot_entry(const std::string& name, const std::filesystem::path& folder);

}  // namespace pc
