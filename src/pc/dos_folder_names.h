// The names of host folders as DOS shows them, kept between look-ups, so that finding one name costs
// the same in a folder of 10 entries or 100 000. A folder is listed again when it changed: its change
// time, modification time or inode differ from those it had when listed, or a change went through
// DOS itself. The file system stamps a change with its coarse clock, so a listing begun in the same
// clock step as the folder's last change could miss a second change in that step: it is taken again
// at the next look-up. Only names are kept: what a look-up needs of the entry is read afresh.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

struct FolderName {
    std::string dos_name;
    std::string host_name;
};

// One folder's regular files and sub-folders in DOS name order, and the same names by host name.
struct FolderNames {
    std::vector<FolderName> by_dos;
    std::vector<uint32_t> by_host;  // indices into by_dos, in byte order of the host names

    // The host name shown as `dos_name`, or null.
    const std::string* host_name_of(std::string_view dos_name) const;
    const std::string* dos_name_of(std::string_view host_name) const;
};

// The names a folder holds now, read from the host: host names starting with a dot are kept (DOS
// shows them hidden); devices, pipes, sockets and broken links are left out. A folder that cannot
// be read has no names.
FolderNames list_folder_names(const std::filesystem::path& folder);

class FolderCache {
  public:
    const FolderNames& names(const std::filesystem::path& folder);
    // A change made through DOS: the folder is listed again at its next look-up.
    void forget(const std::filesystem::path& folder);

  private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{}, modified{};
        bool operator==(const Stamp& o) const;
    };
    struct Kept {
        Stamp stamp;
        bool settled = false;  // listed in a later clock step than the folder's last change
        FolderNames names;
    };
    std::unordered_map<std::string, Kept> folders_;
};

}  // namespace pc
