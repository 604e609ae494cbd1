// The names of host folders as DOS shows them, kept between look-ups, so that finding one name costs
// the same in a folder of 10 entries or 100 000. Only names are kept: what a look-up needs of the
// entry is read afresh.
//
// A kept folder of more than a few hundred names is watched (inotify): each name the host or DOS
// adds, removes or renames is in the watch's events before the call that made the change returns,
// and the next look-up applies it to the kept names; a change that would move another name's alias
// lists the folder again. A smaller folder, and one where no watch can be had, is listed again when
// its change time, modification time or inode differ from those it had when listed. The file
// system stamps a change with its coarse clock, so such a listing begun in the same clock step as
// the folder's last change could miss a second change in that step: it is taken again at the next
// look-up.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

struct FolderName {
    std::string dos_name;
    std::string host_name;
};

// One folder's regular files and sub-folders in DOS name order, and the same names by host name and
// in the order the host lists them (readdir's: a DOS directory's entries are unsorted too).
struct FolderNames {
    std::vector<FolderName> by_dos;
    std::vector<uint32_t> by_host;  // indices into by_dos, in byte order of the host names
    std::vector<uint32_t> listed;   // indices into by_dos, as listed; a name added comes last
    uint32_t aliases = 0;           // names not shown as the host has them

    // The host name shown as `dos_name`, or null.
    const std::string* host_name_of(std::string_view dos_name) const;
    const std::string* dos_name_of(std::string_view host_name) const;
    // A host name come or gone; false when the change moves other names, so the folder must be
    // listed again.
    bool add(const std::filesystem::path& folder, const std::string& host_name);
    bool remove(const std::string& host_name);
};

// The names a folder holds now, read from the host: host names starting with a dot are kept (DOS
// shows them hidden); devices, pipes, sockets and broken links are left out. A folder that cannot
// be read has no names.
FolderNames list_folder_names(const std::filesystem::path& folder);

class FolderCache {
  public:
    FolderCache();
    ~FolderCache();
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    const FolderNames& names(const std::filesystem::path& folder);
    // One name each way. A large folder not kept is not listed for a name that can only be one
    // host name's own: its few case forms are looked for instead.
    std::optional<std::string> host_name_of(const std::filesystem::path& folder, const std::string& dos_name);
    std::optional<std::string> dos_name_of(const std::filesystem::path& folder, const std::string& host_name);
    // A change made through DOS: a watched folder has it in its events, another is listed again at
    // its next look-up.
    void forget(const std::filesystem::path& folder);

  private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{}, modified{};
        off_t size = 0;  // of its entries
        bool operator==(const Stamp& o) const;
        // Listed again when it changes rather than watched.
        bool small() const;
        // The folder as it stands now; all zeros when it cannot be looked at.
        static Stamp of(const std::filesystem::path& folder);
    };
    struct Kept {
        Stamp stamp;
        bool settled = false;  // unwatched: listed in a later clock step than the folder's last change
        int watch = -1;
        bool stale = false;  // watched: an event the names could not follow
        FolderNames names;
    };
    bool current(const Kept& kept, const Stamp& stamp) const;
    // With the folder's events taken and `stamp` read after them: the kept names if they are
    // current, else null; or the names, listed again unless current.
    const FolderNames* kept(const std::filesystem::path& folder, const Stamp& stamp);
    const FolderNames& names(const std::filesystem::path& folder, const Stamp& stamp);
    // The events taken, then the folder's stamp.
    Stamp looked_at(const std::filesystem::path& folder);
    void list(const std::string& folder, Kept& kept, const Stamp& stamp);
    void take_events();
    void unwatch(Kept& kept);
    void apply(const std::string& folder, Kept& kept, uint32_t mask, const std::string& name);
    int events();
    // Whether a name of `forms` case forms is looked up by listing the folder.
    static bool worth_listing(const Stamp& stamp, size_t forms);

    std::unordered_map<std::string, Kept> folders_;
    std::unordered_multimap<int, std::string> watched_;  // two paths may lead to one folder
    static constexpr int NOT_MADE = -2;
    int events_ = NOT_MADE;  // -1 when it could not be made
};

}  // namespace pc
