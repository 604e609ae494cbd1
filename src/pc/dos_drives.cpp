/*
 * Resolves DOS paths to host files, and host paths back to DOS ones. parse() takes the text apart
 * against the drive table and the current directories, target() then walks the host folders to the
 * entry, and locate_host() goes the other way. Name lookups in both directions go through cache_,
 * so a caller that alters a folder must report it with changed(), or later lookups may use old
 * names. start_in() and change_directory() both keep a drive's directory short enough for function
 * 47h.
 */
#include "pc/dos_drives.h"

#include <algorithm>

#include "pc/dos_names.h"
#include "pc/lib/dos.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr size_t MAX_PATH_TEXT = 127;
// A current directory must fit the 64-byte buffer of function 47h.
constexpr size_t MAX_DIRECTORY_TEXT = 63;

bool is_separator(char ch) {
    return ch == '\\' || ch == '/';
}

std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "\\") + name;
    return text;
}

// Applies one directory component; false when it cannot be one. The root has no "..".
bool enter(std::vector<std::string>& dirs, std::string_view part) {
    if (part == ".") return true;
    if (part == "..") {
        if (dirs.empty()) return false;
        dirs.pop_back();
        return true;
    }
    std::optional<std::string> name = dos_name_of(part);
    if (!name) return false;
    dirs.push_back(std::move(*name));
    return true;
}

fs::path canonical(const std::string& dir) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(dir, ec);
    return ec ? fs::path(dir).lexically_normal() : path;
}

}  // namespace

fs::path DosTarget::host_path() const {
    return folder / (entry ? entry->host_name : dos_name);
}

DosDrives::DosDrives(const MachineConfig& config) {
    // With no mapping at all, drive C stands for the host's whole file tree.
    if (config.drives.empty()) drives_[2] = Drive{"/", {}};
    for (const DriveMapping& m : config.drives) {
        // Clearing bit 5 makes a lower-case letter upper-case ('c' 0x63 becomes 'C' 0x43); the
        // range test then drops what was no letter, as '1' becomes 0x11.
        const char letter = static_cast<char>(m.letter & ~0x20);
        if (letter < 'A' || letter > 'Z' || m.host_dir.empty()) continue;
        drives_[letter - 'A'] = Drive{canonical(m.host_dir), {}};
    }
    std::string host_cwd = config.host_cwd;
    if (host_cwd.empty()) {
        std::error_code ec;
        host_cwd = fs::current_path(ec).string();
    }
    start_in(host_cwd);
}

// Outside every mapped folder the program starts in the root of the first drive.
void DosDrives::start_in(const std::string& host_cwd) {
    const auto first =
        std::find_if(drives_.begin(), drives_.end(), [](const auto& d) { return d.has_value(); });
    // Set first as the fallback: the returns below leave the first mapped drive current, in its
    // root.
    if (first != drives_.end()) current_ = static_cast<uint8_t>(first - drives_.begin());
    std::error_code ec;
    if (!fs::is_directory(host_cwd, ec)) return;
    const std::optional<Location> at = locate_host(host_cwd);
    if (!at) return;
    current_ = at->drive;
    // A directory too long for function 47h still selects its drive, but the drive stays in its
    // root.
    if (join(at->names).size() <= MAX_DIRECTORY_TEXT) drives_[at->drive]->cwd = at->names;
}

uint8_t DosDrives::count() const {
    // With A and C mapped the answer is 3: the gap at B counts too.
    for (size_t d = drives_.size(); d > 0; --d) {
        if (drives_[d - 1]) return static_cast<uint8_t>(d);
    }
    return 0;
}

void DosDrives::select(uint8_t drive) {
    if (mapped(drive)) current_ = drive;
}

std::string DosDrives::directory(uint8_t drive) const {
    return mapped(drive) ? join(drives_[drive]->cwd) : "";
}

DosResult<DosPath> DosDrives::parse(const char* text) const {
    using Result = DosResult<DosPath>;
    if (text == nullptr) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
    std::string_view s(text);
    const bool control =
        std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
    if (s.size() > MAX_PATH_TEXT || control) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
    DosPath path{current_, {}, {}};
    if (s.size() >= 2 && s[1] == ':') {
        const char letter = static_cast<char>(s[0] & ~0x20);
        // UINT8_MAX lies outside the 26-entry table, so mapped() below turns away a prefix such as
        // "1:".
        path.drive = letter >= 'A' && letter <= 'Z' ? static_cast<uint8_t>(letter - 'A') : UINT8_MAX;
        s.remove_prefix(2);
    }
    if (!mapped(path.drive)) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
    if (!s.empty() && is_separator(s.front())) {
        s.remove_prefix(1);
    } else {
        // Without a leading separator the path starts in the named drive's own directory: with C
        // in HOME\ME, "C:..\DATA\X.TXT" gives the dirs HOME and DATA and the leaf X.TXT.
        path.dirs = drives_[path.drive]->cwd;
    }
    for (size_t start = 0;;) {
        const size_t end = std::find_if(s.begin() + start, s.end(), is_separator) - s.begin();
        const std::string_view part = s.substr(start, end - start);
        if (end == s.size()) {
            // A last "." or ".." changes the directory and leaves the leaf empty, as a trailing
            // separator does; another last part is kept unparsed for the caller to judge.
            if (part == "." || part == "..") {
                if (!enter(path.dirs, part)) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
            } else {
                path.leaf = part;
            }
            return {path};
        }
        if (part.empty() || !enter(path.dirs, part)) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
        start = end + 1;
    }
}

std::optional<fs::path> DosDrives::folder(uint8_t drive, const std::vector<std::string>& dirs) const {
    if (!mapped(drive)) return std::nullopt;
    fs::path folder = drives_[drive]->root;
    for (const std::string& name : dirs) {
        const std::optional<std::string> host = cache_.host_name_of(folder, name);
        if (!host) return std::nullopt;
        folder /= *host;
    }
    // A file on the way lists no names, so only the end needs to be a folder.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

DosResult<DosTarget> DosDrives::target(const DosPath& path) const {
    using Result = DosResult<DosTarget>;
    const std::optional<fs::path> folder = this->folder(path.drive, path.dirs);
    if (!folder || path.leaf.empty()) return Result::fail(DOS_ERROR_PATH_NOT_FOUND);
    const std::optional<std::string> name = dos_name_of(path.leaf);
    // The folder is known to exist by now, so a bad leaf counts as a missing file, not a missing
    // path.
    if (!name) return Result::fail(DOS_ERROR_FILE_NOT_FOUND);
    DosTarget target{path.drive, *folder, *name, std::nullopt};
    if (const std::optional<std::string> host = cache_.host_name_of(*folder, *name))
        target.entry = describe_entry(*folder, {*name, *host});
    return {target};
}

void DosDrives::changed(const fs::path& folder) {
    cache_.forget(folder);
}

uint16_t DosDrives::change_directory(const DosPath& path) {
    std::vector<std::string> dirs = path.dirs;
    if (!path.leaf.empty() && !enter(dirs, path.leaf)) return DOS_ERROR_PATH_NOT_FOUND;
    // Both tests come before the assignment, so a failed change keeps the old directory. folder()
    // also turns away an unmapped drive, which the assignment relies on.
    if (join(dirs).size() > MAX_DIRECTORY_TEXT || !folder(path.drive, dirs)) return DOS_ERROR_PATH_NOT_FOUND;
    drives_[path.drive]->cwd = std::move(dirs);
    return 0;
}

std::optional<DosDrives::Location> DosDrives::locate_host(const std::string& host_path) const {
    std::error_code ec;
    if (host_path.empty() || host_path.front() != '/' || !fs::exists(host_path, ec)) return std::nullopt;
    // A link keeps its own name: the entry is the link, in the folder that holds it.
    const fs::path given(host_path);
    const fs::path leaf = given.filename();
    const bool plain_leaf = !leaf.empty() && leaf != "." && leaf != "..";
    // A path ending in a separator, "." or ".." names no link of its own, so it is resolved whole.
    const fs::path path =
        plain_leaf ? fs::weakly_canonical(given.parent_path(), ec) / leaf : fs::weakly_canonical(given, ec);
    if (ec) return std::nullopt;
    std::optional<Location> best;
    size_t best_depth = 0;
    for (size_t d = 0; d < drives_.size(); ++d) {
        if (!drives_[d]) continue;
        const fs::path rel = path.lexically_relative(drives_[d]->root);
        const size_t depth = std::distance(drives_[d]->root.begin(), drives_[d]->root.end());
        // An empty result or a leading ".." means the path lies outside this root. With C at /home
        // and D at /home/me, /home/me/a fits both, at depths 2 and 3, so D wins; equal roots keep
        // the lower letter.
        if (rel.empty() || *rel.begin() == ".." || (best && depth <= best_depth)) continue;
        best = Location{static_cast<uint8_t>(d), {}};
        best_depth = depth;
    }
    if (!best) return std::nullopt;
    fs::path folder = drives_[best->drive]->root;
    for (const fs::path& part : path.lexically_relative(folder)) {
        // A path equal to the root gives "." here and so no names, which dos_path_of() shows as
        // "C:\" for drive C.
        if (part.empty() || part == ".") continue;
        const std::optional<std::string> dos = cache_.dos_name_of(folder, part.string());
        if (!dos) return std::nullopt;
        best->names.push_back(*dos);
        folder /= part;
    }
    return best;
}

std::optional<std::string> DosDrives::dos_path_of(const std::string& host_path) const {
    const std::optional<Location> at = locate_host(host_path);
    if (!at) return std::nullopt;
    return std::string(1, static_cast<char>('A' + at->drive)) + ":\\" + join(at->names);
}

}  // namespace pc
