/*
 * Turns what the host's stat() reports into a DOS directory entry. describe() does the work for
 * both public makers: describe_entry() adds the DOS name and passes a failure on, while
 * dot_entry() keeps whatever was filled in and sets the name and attributes itself.
 */
#include "pc/dos_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "pc/lib/dos.h"

namespace pc {

namespace {

// Follows links: a link the folder holds stands for what it points at.
bool describe(const std::filesystem::path& path, const std::string& host_name, DosDirEntry& entry) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const bool dir = S_ISDIR(st.st_mode);
    if (!dir && !S_ISREG(st.st_mode)) return false;
    entry.host_name = host_name;
    entry.attributes = dir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!dir && (st.st_mode & S_IWUSR) == 0) entry.attributes |= DOS_ATTR_READ_ONLY;
    if (host_name.front() == '.') entry.attributes |= DOS_ATTR_HIDDEN;
    // The DOS size has 32 bits, so a larger host file shows as 4294967295 bytes instead of
    // wrapping round to a small number.
    entry.size = dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.st_size, UINT32_MAX));
    const DosStamp stamp = dos_stamp_of(st.st_mtime);
    entry.time = stamp.time;
    entry.date = stamp.date;
    return true;
}

}  // namespace

// Seconds are kept in steps of two: 13:45:31 packs as 13 << 11 | 45 << 5 | 15 = 28079.
DosStamp dos_stamp_of(time_t when) {
    tm t{};
    localtime_r(&when, &t);
    if (t.tm_year < 80) return {0, (1 << 5) | 1};
    return {static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2)),
            static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday)};
}

bool DosDirEntry::is_directory() const {
    return (attributes & DOS_ATTR_DIRECTORY) != 0;
}
bool DosDirEntry::is_read_only() const {
    return (attributes & DOS_ATTR_READ_ONLY) != 0;
}

std::optional<DosDirEntry> describe_entry(const std::filesystem::path& folder, const FolderName& name) {
    DosDirEntry entry;
    if (!describe(folder / name.host_name, name.host_name, entry)) return std::nullopt;
    entry.dos_name = name.dos_name;
    return entry;
}

DosDirEntry dot_entry(const std::string& name, const std::filesystem::path& folder) {
    DosDirEntry entry;
    describe(folder, name, entry);
    entry.dos_name = name;
    // The leading dot made describe() mark the entry hidden, so the attributes are set afresh.
    entry.attributes = DOS_ATTR_DIRECTORY;
    return entry;
}

}  // namespace pc
