/*
 * Formats catalogue entries as text for people and for other programs. The print functions go
 * through the entries in the order given and write straight to the stream, without checking
 * whether a write failed. Two cases shape the output: a file that could not be read has a reason
 * in place of its sample's facts, and a source that is no sound file has no rate, channels or
 * frames. name_key, dbfs_text and sample_groups also serve the contact sheet, so changing them
 * changes its order, texts and cards.
 */
#include "host/library/library_output.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "host/cli/info_print.h"

namespace host {

namespace {

std::string lower(std::string s) {
    // By way of unsigned char, as tolower is undefined for negative values, which bytes above 127
    // are where char is signed. It goes byte by byte, so accented letters in UTF-8 are not folded.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// "WAV 44100 Hz 2 ch 0.500 s, 16000 taken, 0 cut" of a sound file; "" of the others.
std::string source_text(const LibraryEntry& e) {
    // Has to come before the division below, since the scan fills in no rate for other sources.
    if (!e.sound()) return {};
    char text[160];
    // The text brings its own two leading blanks, so print_line can append it, or nothing, without
    // leaving blanks at the line's end. 22050 frames at 44100 Hz print as 0.500 s.
    std::snprintf(text, sizeof text, "  %u Hz %u ch %.3f s, %u taken, %llu cut", e.rate, e.channels,
                  static_cast<double>(e.frames) / e.rate, e.taken, static_cast<unsigned long long>(e.cut));
    return text;
}

void print_line(const LibraryEntry& e, std::FILE* out) {
    if (!e.read()) {
        std::fprintf(out, "%s  unreadable: %s\n", e.path.c_str(), e.error.c_str());
        return;
    }
    std::fprintf(out, "%s  %s  %s  peak %s  rms %s%s\n", e.path.c_str(), e.format.c_str(),
                 e.store_hash.c_str(), dbfs_text(e.peak_dbfs).c_str(), dbfs_text(e.rms_dbfs).c_str(),
                 source_text(e).c_str());
}

std::string json_number(const std::optional<double>& v, int decimals = 2) {
    // JSON has no way to write minus infinity, so a missing level is null here where dbfs_text
    // says -inf.
    if (!v) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, *v);
    return text;
}

// Null where the fact does not apply: a file not read, a source that is no sound file.
std::string json_count(bool applies, uint64_t n) {
    return applies ? std::to_string(n) : "null";
}

}  // namespace

// /a/Kick.WAV gives kick.wav, so files of one name in different folders share a key.
std::string name_key(const std::string& path) {
    return lower(std::filesystem::path(path).filename().string());
}

std::string dbfs_text(const std::optional<double>& level) {
    if (!level) return "-inf dBFS";
    char text[24];
    std::snprintf(text, sizeof text, "%.1f dBFS", *level);
    return text;
}

std::vector<std::vector<const LibraryEntry*>> sample_groups(const std::vector<LibraryEntry>& entries) {
    std::vector<std::vector<const LibraryEntry*>> groups;
    // Holds places in `groups`, not references, which would go stale when the vector grows.
    std::map<std::string, size_t> group_of;
    for (const LibraryEntry& e : entries) {
        if (!e.read()) continue;
        // For a known hash emplace changes nothing and gives the earlier place; for a new one it
        // stores the place that the next line then fills. Hashes A, B, A give group 0 with the
        // first and third entries and group 1 with the second.
        const auto [it, fresh] = group_of.emplace(e.store_hash, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(&e);
    }
    return groups;
}

void print_catalogue(const std::vector<LibraryEntry>& entries, std::FILE* out) {
    for (const LibraryEntry& e : entries) print_line(e, out);
}

void print_dupes(const std::vector<LibraryEntry>& entries, std::FILE* out) {
    bool first = true;
    for (const auto& group : sample_groups(entries)) {
        if (group.size() < 2) continue;
        std::fprintf(out, "%ssample %s: %zu files\n", first ? "" : "\n", group[0]->store_hash.c_str(),
                     group.size());
        for (const LibraryEntry* e : group)
            std::fprintf(out, "  %s  %s\n", e->path.c_str(), e->format.c_str());
        // Cleared after a printed group, not a skipped one, so the blank line stands just between
        // groups that are shown.
        first = false;
    }
}

void print_found(const std::vector<LibraryEntry>& entries, const std::string& text, std::FILE* out) {
    // Both sides are folded by `lower`, so case does not count. An empty text is found in every
    // name, and unreadable files are listed too, with their reason.
    const std::string wanted = lower(text);
    for (const LibraryEntry& e : entries)
        if (name_key(e.path).find(wanted) != std::string::npos) print_line(e, out);
}

void print_json(const std::vector<LibraryEntry>& entries, std::FILE* out) {
    for (const LibraryEntry& e : entries) {
        const bool read = e.read(), sound = e.sound();
        // Facts that do not apply are null, not left out, so every line has the same keys; of
        // format and error, one is null. The strings behind the c_str() calls last until the end
        // of this statement, so the pointers must not be stored and used later.
        std::fprintf(
            out,
            "{\"path\": %s, \"size\": %lld, \"mtime_ns\": %lld, \"format\": %s, \"error\": %s, "
            "\"store_hash\": %s, \"settings_hash\": %s, \"samples\": %s, \"peak_dbfs\": %s, "
            "\"rms_dbfs\": %s, \"source_rate\": %s, \"source_channels\": %s, \"source_frames\": %s, "
            "\"source_seconds\": %s, \"taken\": %s, \"cut\": %s}\n",
            json_string(e.path).c_str(), static_cast<long long>(e.size), static_cast<long long>(e.mtime_ns),
            read ? json_string(e.format).c_str() : "null", read ? "null" : json_string(e.error).c_str(),
            read ? json_string(e.store_hash).c_str() : "null",
            read ? json_string(e.settings_hash).c_str() : "null", json_count(read, e.samples).c_str(),
            json_number(e.peak_dbfs).c_str(), json_number(e.rms_dbfs).c_str(),
            json_count(sound, e.rate).c_str(), json_count(sound, e.channels).c_str(),
            json_count(sound, e.frames).c_str(),
            json_number(sound ? std::optional<double>(static_cast<double>(e.frames) / e.rate) : std::nullopt,
                        6)
                .c_str(),
            json_count(sound, e.taken).c_str(), json_count(sound, e.cut).c_str());
    }
}

}  // namespace host
