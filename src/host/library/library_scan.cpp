/*
 * Brings the catalogue in line with the disk while reading as few files as it can. scan fetches
 * the stamps already catalogued, walks the folders on the host and compares path by path: an equal
 * size and time leaves a file alone, while a new or changed one goes through the emulated program
 * in read_entry. Changes and removals reach the catalogue in one update at the end, so a scan that
 * fails earlier has written nothing. Reading a file puts its sample in the program's memory, where
 * describe finds its facts, so describe must directly follow a successful read.
 */
#include "host/library/library_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "frame/subcommand_entry.h"
#include "host/cli/info_print.h"

namespace host {

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

struct FoundFile {
    std::string path;
    // Of the file a link leads to, or of the link itself when `error` is set.
    FileStamp stamp;
    std::string error;  // why it cannot be looked at, when it cannot
};

// The files under the folders, and the folders that could not be read whole: one the scan may not
// open is skipped and its rows kept as they were; any other failure fails the scan.
struct Walk {
    std::vector<FoundFile> found;
    std::vector<std::string> unread;  // folders, each ending in '/'
    std::string error;                // the first failure other than permission denied
};

// Files done and left, once the scan has run a second: in place on a terminal, a line a second
// otherwise.
class ScanProgress {
  public:
    ScanProgress(size_t total, bool quiet) : total_(total), quiet_(quiet), tty_(isatty(STDERR_FILENO)) {}
    ~ScanProgress() {
        // The terminal line is still open; ending it here, as scan returns, keeps the statistics
        // off it.
        if (shown_ && tty_) std::fputc('\n', stderr);
    }
    ScanProgress(const ScanProgress&) = delete;
    ScanProgress& operator=(const ScanProgress&) = delete;

    void update(size_t done) {
        const SteadyClock::time_point now = SteadyClock::now();
        const auto period = tty_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
        // shown_at_ means something only once shown_ is set, hence the order of the test.
        if (quiet_ || now - start_ < std::chrono::seconds(1) || (shown_ && now - shown_at_ < period)) return;
        // On a terminal the return goes back over the old line, and the blank at the end covers
        // the letter left over when 10 left becomes 9 left.
        std::fprintf(stderr, "%slibrary: %zu files done, %zu left%s", tty_ ? "\r" : "", done, total_ - done,
                     tty_ ? " " : "\n");
        std::fflush(stderr);
        shown_ = true;
        shown_at_ = now;
    }

  private:
    size_t total_;
    bool quiet_, tty_;
    bool shown_ = false;
    // The silent second runs from construction, which comes after the walk, so listing the folders
    // does not count towards it.
    SteadyClock::time_point start_ = SteadyClock::now(), shown_at_;
};

// The catalogue's own file and the sheet's folder are not samples to keep.
bool skipped(const std::string& path, const LibraryLine& line) {
    // The dash takes in the files SQLite keeps beside its database, such as library.sqlite-journal
    // and library.sqlite-wal.
    if (path == line.db || path.starts_with(line.db + "-")) return true;
    // The sheet's folder itself passes and is listed, but what is in it is skipped.
    return !line.sheet.empty() && path.starts_with(line.sheet + "/");
}

FileStamp stamp_of(const struct stat& st) {
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    return {st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

void add_file(const std::string& path, Walk& walk) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        // stat has followed any link, so a link to a regular file is kept under the link's own
        // path. Pipes, sockets, devices and links to folders are left out without an error.
        if (S_ISREG(st.st_mode)) walk.found.push_back({path, stamp_of(st), {}});
        return;
    }
    // Saved now, because lstat may overwrite errno.
    const int reason = errno;
    // A link that leads nowhere is a file that cannot be read; one gone since the listing is gone.
    if (lstat(path.c_str(), &st) == 0) walk.found.push_back({path, stamp_of(st), std::strerror(reason)});
}

void walk_folder(const std::string& dir, const LibraryLine& line, Walk& walk) {
    // A list of folders still to visit in place of recursion, so deep trees use no call stack.
    std::vector<std::string> left = {dir};
    while (!left.empty()) {
        const std::string folder = left.back();
        left.pop_back();
        std::error_code ec;
        // With `ec` passed in, a failure to open or to go on ends the loop instead of throwing;
        // files listed before it stay in the walk.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            // Kept apart from `ec`, so that a type test failing on one entry does not end the
            // folder's listing.
            std::error_code type_ec;
            if (skipped(path, line)) continue;
            // Links to folders are not followed, so a link to a parent cannot make the walk
            // endless.
            if (it->is_directory(type_ec) && !it->is_symlink(type_ec))
                left.push_back(path);
            else
                add_file(path, walk);
        }
        if (!ec) continue;
        // The slash keeps /a/b from also covering /a/bc in under_any.
        walk.unread.push_back(folder + "/");
        if (ec != std::errc::permission_denied && walk.error.empty())
            walk.error = folder + ": " + ec.message() + "; the catalogue is left as it was";
    }
}

Walk find_files(const LibraryLine& line) {
    Walk walk;
    for (const std::string& dir : line.dirs) walk_folder(dir, line, walk);
    // A directory listing comes in no set order; sorting makes scans of the same files read them
    // in the same order.
    std::sort(walk.found.begin(), walk.found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    return walk;
}

bool under_any(const std::string& path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& f) { return path.starts_with(f); });
}

// FNV-1a, 64 bits, as 16 hex digits.
std::string hash_hex(const uint8_t* bytes, size_t count) {
    uint64_t h = 0xcbf29ce484222325ULL;
    // The unsigned product wraps modulo 2 to the 64th, which the algorithm counts on.
    for (size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 0x100000001b3ULL;
    // Room for 16 digits and the ending null; leading zeros are kept, so hashes have one length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string store_hash() {
    // The hash takes in all SUBCOMMAND_SAMPLES values, whatever number of samples the file itself
    // gave.
    std::vector<uint16_t> values(SUBCOMMAND_SAMPLES);
    subcommand_samples(values.data());
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * values.size());
    // Low byte first whatever the host's byte order, so 0x1234 goes in as 34 12 and the hashes
    // agree between hosts.
    for (uint16_t v : values)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)});
    return hash_hex(bytes.data(), bytes.size());
}

// What the sample in memory is, read from `format`'s reader.
void describe(LibraryEntry& e, const char* format, const ImportFacts& facts) {
    SubcommandInfo info;
    subcommand_info(&info);
    // An empty `format` means that the name comes from the import's facts; otherwise its first
    // character is dropped.
    e.format = *format ? format + 1 : facts.info.format;
    e.store_hash = store_hash();
    e.settings_hash = hash_hex(info.settings, sizeof info.settings);
    e.samples = info.samples;
    e.peak_dbfs = dbfs_of(info.peak);
    e.rms_dbfs = dbfs_of(info.rms);
    if (*format || !facts.opened) return;
    const pc::SoundFileInfo& source = facts.info;
    e.rate = source.rate;
    e.channels = source.channels;
    e.frames = source.frames;
    // `taken` cannot exceed the total, so `cut` cannot wrap: a total of 20000 with 16000 samples
    // in memory gives 16000 taken and 4000 cut, a total of 9000 gives 9000 and 0.
    e.taken = std::min<uint32_t>(source.total, info.samples);
    e.cut = source.total - e.taken;
}

LibraryEntry read_entry(Session& session, const FoundFile& file) {
    LibraryEntry e;
    e.path = file.path;
    e.size = file.stamp.size;
    e.mtime_ns = file.stamp.mtime_ns;
    // Not tried in the program at all; the entry goes to the catalogue with its stamp and this
    // reason.
    if (!file.error.empty()) {
        e.error = file.error;
        return e;
    }
    const std::optional<std::string> dos = session.dos_path(file.path);
    const char* format = "";
    if (!dos) {
        e.error = session.path_error(file.path);
    } else if (!subcommand_read_by_content(dos->c_str(), &format)) {
        e.error = subcommand_reason();
        if (e.error.empty()) e.error = "cannot be read";
    } else {
        describe(e, format, session.import_facts());
    }
    return e;
}

}  // namespace

// `read` includes the unreadable ones, so files is read plus unchanged. With rows a, b, c and
// files b (same), c (changed), d (new): 3 files, 2 read, 1 unchanged, 1 dropped.
std::string stats_line(const ScanStats& s) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "library: %zu files: %zu read (%zu unreadable), %zu unchanged, %zu dropped", s.files,
                  s.read, s.unreadable, s.unchanged, s.dropped);
    return text;
}

bool scan(Session& session, Catalogue& catalogue, const LibraryLine& line, ScanStats& stats,
          std::string& error) {
    // Starts with the catalogued files under the folders; a file found takes its own row out, so
    // what is left at the end was not met in the walk.
    std::map<std::string, FileStamp> kept;
    if (!catalogue.stamps_under(line.dirs, kept, error)) return false;
    const Walk walk = find_files(line);
    if (!walk.error.empty()) {
        error = walk.error;
        return false;
    }
    const std::vector<FoundFile>& found = walk.found;
    stats.files = found.size();
    ScanProgress progress(found.size(), line.quiet);
    std::vector<LibraryEntry> changed;
    for (size_t i = 0; i < found.size(); ++i) {
        progress.update(i);
        const auto k = kept.find(found[i].path);
        // Worked out before the erase, which makes `k` invalid.
        const bool same = k != kept.end() && k->second == found[i].stamp;
        if (k != kept.end()) kept.erase(k);
        if (same) {
            ++stats.unchanged;
            continue;
        }
        changed.push_back(read_entry(session, found[i]));
        ++stats.read;
        if (!changed.back().read()) ++stats.unreadable;
    }
    std::vector<std::string> gone;
    for (const auto& [path, stamp] : kept)
        if (!under_any(path, walk.unread)) gone.push_back(path);
    stats.dropped = gone.size();
    return catalogue.update(changed, gone, error);
}

// Loads the file into the program's memory for the contact sheet to draw and write from; the
// catalogue is not touched. False also when the path has no DOS name in this session.
bool read_again(Session& session, const std::string& path) {
    const std::optional<std::string> dos = session.dos_path(path);
    const char* format = "";
    return dos && subcommand_read_by_content(dos->c_str(), &format);
}

}  // namespace host
