#include "pc/dos_folder_names.h"

#include <dirent.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "pc/dos_names.h"

namespace pc {

namespace {

// Follows links: a link the folder holds stands for what it points at.
bool listable(const std::filesystem::path& folder, const dirent& d) {
    if (d.d_type == DT_REG || d.d_type == DT_DIR) return true;
    if (d.d_type != DT_LNK && d.d_type != DT_UNKNOWN) return false;
    struct stat st {};
    const std::filesystem::path path = folder / d.d_name;
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

std::vector<std::string> sorted_host_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent* d = ::readdir(dir.get())) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        if (listable(folder, *d)) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

const std::string* FolderNames::host_name_of(std::string_view dos_name) const {
    const auto it = std::lower_bound(by_dos.begin(), by_dos.end(), dos_name,
                                     [](const FolderName& e, std::string_view n) { return e.dos_name < n; });
    return it != by_dos.end() && it->dos_name == dos_name ? &it->host_name : nullptr;
}

const std::string* FolderNames::dos_name_of(std::string_view host_name) const {
    const auto it = std::lower_bound(by_host.begin(), by_host.end(), host_name,
                                     [&](uint32_t i, std::string_view n) { return by_dos[i].host_name < n; });
    return it != by_host.end() && by_dos[*it].host_name == host_name ? &by_dos[*it].dos_name : nullptr;
}

FolderNames list_folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> hosts = sorted_host_names(folder);
    const std::vector<std::string> dos = dos_names_for(hosts);
    std::vector<uint32_t> order(hosts.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return dos[a] < dos[b]; });
    FolderNames names;
    names.by_dos.reserve(hosts.size());
    names.by_host.resize(hosts.size());
    for (uint32_t at = 0; at < order.size(); ++at) {
        names.by_dos.push_back({dos[order[at]], std::move(hosts[order[at]])});
        names.by_host[order[at]] = at;
    }
    return names;
}

bool FolderCache::Stamp::operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

const FolderNames& FolderCache::names(const std::filesystem::path& folder) {
    struct stat st {};
    Stamp stamp;
    if (::stat(folder.c_str(), &st) == 0) stamp = {st.st_dev, st.st_ino, st.st_ctim, st.st_mtim};
    Kept& kept = folders_[folder.string()];
    if (kept.settled && kept.stamp == stamp) return kept.names;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    kept.stamp = stamp;
    kept.settled = before(stamp.changed, now) && before(stamp.modified, now);
    kept.names = list_folder_names(folder);
    return kept.names;
}

void FolderCache::forget(const std::filesystem::path& folder) {
    folders_.erase(folder.string());
}

}  // namespace pc
