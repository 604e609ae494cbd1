#include "pc/dos_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "pc/dos_names.h"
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
    entry.size = dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.st_size, UINT32_MAX));
    const DosStamp stamp = dos_stamp_of(st.st_mtime);
    entry.time = stamp.time;
    entry.date = stamp.date;
    return true;
}

}  // namespace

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

std::vector<DosDirEntry> list_folder(const std::filesystem::path& folder) {
    std::vector<DosDirEntry> entries;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        DosDirEntry entry;
        if (describe(it->path(), it->path().filename().string(), entry)) entries.push_back(std::move(entry));
    }
    // Aliases are numbered in byte order of the host names, so that they do not depend on the
    // order the host lists them in; the entries themselves keep that order, as a DOS directory does.
    std::vector<size_t> by_name(entries.size());
    for (size_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(),
              [&](size_t a, size_t b) { return entries[a].host_name < entries[b].host_name; });
    std::vector<std::string> host_names;
    for (size_t i : by_name) host_names.push_back(entries[i].host_name);
    const std::vector<std::string> dos_names = dos_names_for(host_names);
    for (size_t i = 0; i < by_name.size(); ++i) entries[by_name[i]].dos_name = dos_names[i];
    return entries;
}

const DosDirEntry* find_entry(const std::vector<DosDirEntry>& entries, std::string_view dos_name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const DosDirEntry& e) { return e.dos_name == dos_name; });
    return it != entries.end() ? &*it : nullptr;
}

DosDirEntry dot_entry(const std::string& name, const std::filesystem::path& folder) {
    DosDirEntry entry;
    describe(folder, name, entry);
    entry.dos_name = name;
    entry.attributes = DOS_ATTR_DIRECTORY;
    return entry;
}

}  // namespace pc
