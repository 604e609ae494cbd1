/*
 * Walks a folder for entries that match a mask and keeps the state of the walk in the program's
 * own record, so several searches can run side by side and an abandoned one needs no clean-up. The
 * first call writes that state, and both calls then go through resume, which finds a match and
 * stores where to go on. A record names its folder by an index into searched_, so entries there
 * must stay in place, while listing_ holds the names of one folder at a time.
 */
#include "pc/dos_find.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_names.h"

namespace pc {

namespace {

// Where the search lives in the record's reserved bytes.
constexpr size_t AT_DRIVE = 0;  // drive + 1; 0: no search yet
constexpr size_t AT_ATTRIBUTES = 1;
constexpr size_t AT_MASK = 2;    // 11 bytes
constexpr size_t AT_INDEX = 13;  // 4 bytes: where in the listing the next call looks on
constexpr size_t AT_DIRECTORY = 17;
constexpr uint32_t LAST_INDEX = UINT32_MAX;
// The fields fill the reserved bytes exactly: 17 + 4 = 21.
static_assert(AT_DIRECTORY + 4 == sizeof(DosFindData{}.reserved));

constexpr uint8_t SPECIAL = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;

// Lowest byte first and one at a time, since the fields at 13 and 17 are not aligned: 2C 01 00 00
// gives 300.
uint32_t load(const uint8_t* p, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = bytes; i > 0; --i) value = (value << 8) | p[i - 1];
    return value;
}

void store(uint8_t* p, size_t bytes, uint32_t value) {
    for (size_t i = 0; i < bytes; ++i, value >>= 8) p[i] = static_cast<uint8_t>(value);
}

bool name_matches(const std::string& dos_name, const FcbName& mask) {
    const std::optional<FcbName> name = fcb_form(dos_name);
    return name && fcb_matches(mask, *name);
}

// Fails when the entry has a special bit that was not asked for: a hidden folder, 12h, sought with
// 10h leaves 02h and is passed over.
bool attributes_match(const DosDirEntry& entry, uint8_t wanted) {
    return (entry.attributes & SPECIAL & ~wanted) == 0;
}

void fill(const DosDirEntry& entry, DosFindData& data) {
    data.attributes = entry.attributes;
    data.time = entry.time;
    data.date = entry.date;
    data.size = entry.size;
    // The string copy adds no terminator; the cleared field supplies it.
    std::memset(data.name, 0, sizeof data.name);
    entry.dos_name.copy(data.name, sizeof data.name - 1);
}

}  // namespace

uint32_t DosFinder::number_of(const Searched& dir) {
    const auto it = std::find_if(searched_.begin(), searched_.end(), [&](const Searched& s) {
        return s.drive == dir.drive && s.dirs == dir.dirs;
    });
    if (it != searched_.end()) return static_cast<uint32_t>(it - searched_.begin());
    searched_.push_back(dir);
    return static_cast<uint32_t>(searched_.size() - 1);
}

uint16_t DosFinder::first(const char* mask, uint16_t attributes, DosFindData* data) {
    const DosResult<DosPath> path = drives_.parse(mask);
    if (!path.ok()) return path.error;
    const std::optional<FcbName> form = fcb_form(path.value.leaf);
    if (path.value.leaf.empty() || !form) return DOS_ERROR_NO_MORE_FILES;
    uint8_t* r = data->reserved;
    std::memset(r, 0, sizeof data->reserved);
    // Stored one up, so that a zeroed record differs from a search on drive 0. The clearing above
    // also set the index to 0.
    r[AT_DRIVE] = static_cast<uint8_t>(path.value.drive + 1);
    r[AT_ATTRIBUTES] = static_cast<uint8_t>(attributes);
    std::copy(form->begin(), form->end(), r + AT_MASK);
    store(r + AT_DIRECTORY, 4, number_of({path.value.drive, path.value.dirs}));
    return resume(data, true);
}

uint16_t DosFinder::next(DosFindData* data) {
    return resume(data, false);
}

// Names only: an entry is read from the host when its name matches.
const DosFinder::Listing& DosFinder::listing_of(uint32_t number, const std::filesystem::path& folder,
                                                bool fresh) {
    struct stat st {};
    ::stat(folder.c_str(), &st);
    // The host moves a folder's modification time when a name comes or goes, so an equal time lets
    // a find next keep its names.
    const bool same = listing_.number == number && listing_.changed.tv_sec == st.st_mtim.tv_sec &&
                      listing_.changed.tv_nsec == st.st_mtim.tv_nsec;
    if (same && !fresh) return listing_;
    listing_ = Listing{number, st.st_mtim, 0, {}};
    if (!searched_[number].dirs.empty()) {
        listing_.dots = 2;
        listing_.names = {{".", "."}, {"..", "."}};
    }
    const FolderNames& names = drives_.names_in(folder);
    // Follows the order in which the folder was listed, not that of the sorted by_dos these
    // positions point into.
    for (const uint32_t i : names.listed) listing_.names.push_back(names.by_dos[i]);
    return listing_;
}

// A record that holds no search of ours (never started, or overwritten) finds nothing more.
uint16_t DosFinder::resume(DosFindData* data, bool fresh) {
    uint8_t* r = data->reserved;
    const uint32_t number = load(r + AT_DIRECTORY, 4);
    const uint32_t index = load(r + AT_INDEX, 4);
    // The record lies in the program's memory, so its number is checked before it serves as an
    // index, and the drive must agree with the folder found there.
    if (r[AT_DRIVE] == 0 || number >= searched_.size() || searched_[number].drive != r[AT_DRIVE] - 1 ||
        index == LAST_INDEX) {
        return DOS_ERROR_NO_MORE_FILES;
    }
    const Searched& dir = searched_[number];
    if (const uint16_t e = critical_.read_directory(dir.drive, DOS_ERROR_NO_MORE_FILES)) return e;
    const std::optional<std::filesystem::path> folder = drives_.folder(dir.drive, dir.dirs);
    if (!folder) return DOS_ERROR_PATH_NOT_FOUND;
    FcbName mask;
    std::copy(r + AT_MASK, r + AT_MASK + mask.size(), mask.begin());
    const Listing& listing = listing_of(number, *folder, fresh);
    // Stops below LAST_INDEX, so that at + 1 still fits the four bytes.
    for (size_t at = index; at < std::min<size_t>(listing.names.size(), LAST_INDEX); ++at) {
        const FolderName& name = listing.names[at];
        if (!name_matches(name.dos_name, mask)) continue;
        const std::optional<DosDirEntry> entry =
            at < listing.dots ? dot_entry(name.dos_name, *folder) : describe_entry(*folder, name);
        if (!entry || !attributes_match(*entry, r[AT_ATTRIBUTES])) continue;
        fill(*entry, *data);
        store(r + AT_INDEX, 4, static_cast<uint32_t>(at + 1));
        return 0;
    }
    // The stored index stays as it was, so a repeated call looks through the same rest again.
    return DOS_ERROR_NO_MORE_FILES;
}

}  // namespace pc
