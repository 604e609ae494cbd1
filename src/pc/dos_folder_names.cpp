#include "pc/dos_folder_names.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "pc/dos_names.h"

namespace pc {

namespace {

// Follows links: a link the folder holds stands for what it points at.
bool listable(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool listable(const std::filesystem::path& folder, const dirent& d) {
    if (d.d_type == DT_REG || d.d_type == DT_DIR) return true;
    return (d.d_type == DT_LNK || d.d_type == DT_UNKNOWN) && listable(folder / d.d_name);
}

std::vector<std::string> listed_host_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent* d = ::readdir(dir.get())) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        if (listable(folder, *d)) names.emplace_back(name);
    }
    return names;
}

bool is_alias(const FolderName& name) {
    return name.dos_name != upper_case(name.host_name);
}

constexpr uint32_t WATCHED =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t CAME = IN_CREATE | IN_MOVED_TO, WENT = IN_DELETE | IN_MOVED_FROM;

// Case forms of a name are looked for one by one while they are this few.
constexpr uint32_t MAX_CASE_FORMS = 64;
// A small folder (its entries in no more room than this: a few hundred names) is listed again when
// it changes rather than watched, and is listed for a name of LISTED_FORMS case forms or more (four
// letters: a sample's "X.WAV", a save's temporary names): one read of it costs less than the
// look-ups for forms it does not hold, made again at each of a run's look-ups. A folder passed
// through for a short name ("TMP") is still looked through.
constexpr off_t SMALL_FOLDER_BYTES = 16384;
constexpr size_t LISTED_FORMS = 16;

// An alias's base ends in a tilde and its number.
bool may_be_alias(std::string_view dos_name) {
    const std::string_view base = dos_name.substr(0, dos_name.find('.'));
    const size_t tilde = base.rfind('~');
    return tilde != std::string_view::npos && tilde + 1 < base.size() &&
           std::all_of(base.begin() + tilde + 1, base.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The forms of an 8.3 name that differ only in the case of its letters, in byte order (upper case
// first); null when there are too many to look for, or when the name may be an alias.
std::optional<std::vector<std::string>> case_forms(const std::string& dos_name) {
    if (may_be_alias(dos_name)) return std::nullopt;
    std::vector<size_t> letters;
    for (size_t i = 0; i < dos_name.size(); ++i)
        if (dos_name[i] >= 'A' && dos_name[i] <= 'Z') letters.push_back(i);
    if (letters.size() >= 32 || (uint32_t{1} << letters.size()) > MAX_CASE_FORMS) return std::nullopt;
    std::vector<std::string> forms;
    for (uint32_t lower = 0; lower < (uint32_t{1} << letters.size()); ++lower) {
        std::string form = dos_name;
        for (size_t b = 0; b < letters.size(); ++b)
            if (lower & (uint32_t{1} << (letters.size() - 1 - b))) form[letters[b]] |= 0x20;
        forms.push_back(std::move(form));
    }
    return forms;
}

std::optional<std::string> copy_of(const std::string* name) {
    return name ? std::optional<std::string>(*name) : std::nullopt;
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

// A name that is 8.3 already and that no entry shows takes no other name's alias, nor moves one.
bool FolderNames::add(const std::filesystem::path& folder, const std::string& host_name) {
    if (dos_name_of(host_name)) return true;
    if (!listable(folder / host_name)) return true;
    const std::string dos = upper_case(host_name);
    if (pc::dos_name_of(host_name) != dos || host_name_of(dos)) return false;
    const auto at =
        std::lower_bound(by_dos.begin(), by_dos.end(), dos,
                         [](const FolderName& e, const std::string& n) { return e.dos_name < n; });
    const auto index = static_cast<uint32_t>(at - by_dos.begin());
    by_dos.insert(at, {dos, host_name});
    for (uint32_t& i : by_host) i += i >= index ? 1 : 0;
    for (uint32_t& i : listed) i += i >= index ? 1 : 0;
    listed.push_back(index);
    const auto place =
        std::lower_bound(by_host.begin(), by_host.end(), host_name,
                         [&](uint32_t i, const std::string& n) { return by_dos[i].host_name < n; });
    by_host.insert(place, index);
    return true;
}

// Without aliases in the folder no name waits for the one that went.
bool FolderNames::remove(const std::string& host_name) {
    const auto place =
        std::lower_bound(by_host.begin(), by_host.end(), host_name,
                         [&](uint32_t i, const std::string& n) { return by_dos[i].host_name < n; });
    if (place == by_host.end() || by_dos[*place].host_name != host_name) return true;
    if (aliases > 0) return false;
    const uint32_t index = *place;
    by_host.erase(place);
    by_dos.erase(by_dos.begin() + index);
    for (uint32_t& i : by_host) i -= i > index ? 1 : 0;
    listed.erase(std::find(listed.begin(), listed.end(), index));
    for (uint32_t& i : listed) i -= i > index ? 1 : 0;
    return true;
}

FolderNames list_folder_names(const std::filesystem::path& folder) {
    const std::vector<std::string> listed = listed_host_names(folder);
    std::vector<uint32_t> by_name(listed.size());  // positions in the listing, in byte order of the names
    for (uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(), [&](uint32_t a, uint32_t b) { return listed[a] < listed[b]; });
    std::vector<std::string> hosts;
    hosts.reserve(listed.size());
    for (uint32_t i : by_name) hosts.push_back(listed[i]);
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
        if (is_alias(names.by_dos.back())) ++names.aliases;
    }
    names.listed.resize(hosts.size());
    for (uint32_t h = 0; h < by_name.size(); ++h) names.listed[by_name[h]] = names.by_host[h];
    return names;
}

FolderCache::FolderCache() = default;

FolderCache::~FolderCache() {
    if (events_ >= 0) ::close(events_);
}

bool FolderCache::Stamp::operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

bool FolderCache::current(const Kept& kept, const Stamp& stamp) const {
    if (kept.watch >= 0)
        return !kept.stale && kept.stamp.device == stamp.device && kept.stamp.inode == stamp.inode;
    return kept.settled && kept.stamp == stamp;
}

bool FolderCache::Stamp::small() const {
    return size <= SMALL_FOLDER_BYTES;
}

bool FolderCache::worth_listing(const Stamp& stamp, size_t forms) {
    return forms >= LISTED_FORMS && stamp.small();
}

FolderCache::Stamp FolderCache::Stamp::of(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_ctim, st.st_mtim, st.st_size};
}

FolderCache::Stamp FolderCache::looked_at(const std::filesystem::path& folder) {
    take_events();
    return Stamp::of(folder);
}

const FolderNames& FolderCache::names(const std::filesystem::path& folder) {
    return names(folder, looked_at(folder));
}

const FolderNames& FolderCache::names(const std::filesystem::path& folder, const Stamp& stamp) {
    const auto [at, made] = folders_.try_emplace(folder.string());
    if (made || !current(at->second, stamp)) list(at->first, at->second, stamp);
    return at->second.names;
}

const FolderNames* FolderCache::kept(const std::filesystem::path& folder, const Stamp& stamp) {
    const auto at = folders_.find(folder.string());
    if (at == folders_.end()) return nullptr;
    return current(at->second, stamp) ? &at->second.names : nullptr;
}

// An 8.3 name is the host name of the first of its case forms the folder holds.
std::optional<std::string> FolderCache::host_name_of(const std::filesystem::path& folder,
                                                     const std::string& dos_name) {
    const Stamp stamp = looked_at(folder);
    const FolderNames* known = kept(folder, stamp);
    if (!known) {
        const std::optional<std::vector<std::string>> forms = case_forms(dos_name);
        if (forms && !worth_listing(stamp, forms->size())) {
            const auto held = std::find_if(forms->begin(), forms->end(),
                                           [&](const std::string& f) { return listable(folder / f); });
            return held != forms->end() ? std::optional<std::string>(*held) : std::nullopt;
        }
        known = &names(folder, stamp);
    }
    return copy_of(known->host_name_of(dos_name));
}

// A host name that is 8.3 shows as it is unless a case form before it holds the name.
std::optional<std::string> FolderCache::dos_name_of(const std::filesystem::path& folder,
                                                    const std::string& host_name) {
    const std::string dos = upper_case(host_name);
    const Stamp stamp = looked_at(folder);
    const FolderNames* known = kept(folder, stamp);
    if (!known && pc::dos_name_of(host_name) == dos) {
        const std::optional<std::vector<std::string>> forms = case_forms(dos);
        if (forms && !worth_listing(stamp, forms->size())) {
            const auto own = std::find(forms->begin(), forms->end(), host_name);
            if (!listable(folder / host_name)) return std::nullopt;
            if (std::none_of(forms->begin(), own, [&](const std::string& f) { return listable(folder / f); }))
                return dos;
        }
    }
    return copy_of((known ? *known : names(folder, stamp)).dos_name_of(host_name));
}

// The watch goes on before the listing: a change made meanwhile is in both, and applies as a no-op.
void FolderCache::list(const std::string& folder, Kept& kept, const Stamp& stamp) {
    if (kept.watch >= 0 && kept.stamp.inode != stamp.inode) {
        std::erase_if(watched_, [&](const auto& w) { return w.first == kept.watch && w.second == folder; });
        unwatch(kept);
    }
    if (kept.watch < 0 && stamp.inode != 0 && !stamp.small() && events() >= 0) {
        kept.watch = ::inotify_add_watch(events_, folder.c_str(), WATCHED);
        if (kept.watch >= 0) watched_.emplace(kept.watch, folder);
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    kept.stamp = stamp;
    kept.settled = before(stamp.changed, now) && before(stamp.modified, now);
    kept.stale = false;
    kept.names = list_folder_names(folder);
}

// Made for the first watch: a process that ended a watch waits at its exit for the kernel to let
// it go (0.2 ms, at times 7, on a quiet machine, 12-15 ms on a busy one), more than listing a small
// folder again costs.
int FolderCache::events() {
    if (events_ == NOT_MADE) events_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return events_;
}

void FolderCache::take_events() {
    if (events_ < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(events_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const std::string name = e->len > 0 ? e->name : "";
            if (e->mask & IN_Q_OVERFLOW) {
                for (auto& [path, kept] : folders_) kept.stale = true;
                continue;
            }
            const auto [from, to] = watched_.equal_range(e->wd);
            for (auto it = from; it != to; ++it) {
                const auto kept = folders_.find(it->second);
                if (kept != folders_.end()) apply(kept->first, kept->second, e->mask, name);
            }
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) watched_.erase(e->wd);
        }
    }
}

void FolderCache::apply(const std::string& folder, Kept& kept, uint32_t mask, const std::string& name) {
    if (mask & IN_IGNORED) {
        kept.watch = -1;
        kept.settled = false;
        return;
    }
    if (kept.stale) return;
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // The path no longer leads to what is watched.
        kept.stale = true;
        unwatch(kept);
    } else if (mask & CAME) {
        kept.stale = !kept.names.add(folder, name);
    } else if (mask & WENT) {
        kept.stale = !kept.names.remove(name);
    }
}

// Its events still to come find no folder that has the watch.
void FolderCache::unwatch(Kept& kept) {
    ::inotify_rm_watch(events_, kept.watch);
    kept.watch = -1;
    kept.settled = false;
}

void FolderCache::forget(const std::filesystem::path& folder) {
    const auto kept = folders_.find(folder.string());
    if (kept != folders_.end() && kept->second.watch < 0) folders_.erase(kept);
}

}  // namespace pc
