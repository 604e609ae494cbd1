// The library's catalogue: one SQLite file, a row a file. Every change is one transaction, so a
// scan cut short leaves the catalogue as it was; two scans at once take turns on SQLite's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace host {

class Statement;

// What the catalogue keeps of a file; a file that could not be read has its reason in `error`.
struct LibraryEntry {
    std::string path;  // absolute host path
    int64_t size = 0;
    int64_t mtime_ns = 0;
    std::string format;  // "612", "SYX", "SMP", or the sound file's ("WAV", "FLAC", ...)
    std::string error;   // empty when the file was read
    std::string store_hash, settings_hash;
    uint32_t samples = 0;
    std::optional<double> peak_dbfs, rms_dbfs;  // none for silence
    // Sound files: the source as the codec found it, and what the import took of it and cut.
    uint32_t rate = 0, channels = 0;
    uint64_t frames = 0;
    uint32_t taken = 0;
    uint64_t cut = 0;

    bool read() const { return error.empty(); }
    bool sound() const { return rate != 0; }
};

struct FileStamp {
    int64_t size = 0;
    int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

class Catalogue {
  public:
    // Null, and the reason in `error`, when the file cannot be opened or made.
    static std::unique_ptr<Catalogue> open(const std::string& path, std::string& error);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The stamps of the files kept under the folders.
    bool stamps_under(const std::vector<std::string>& dirs, std::map<std::string, FileStamp>& out,
                      std::string& error);
    // The rows of `changed` written and the rows of `gone` dropped, all or none.
    bool update(const std::vector<LibraryEntry>& changed, const std::vector<std::string>& gone,
                std::string& error);
    // The rows under the folders, by path.
    bool entries_under(const std::vector<std::string>& dirs, std::vector<LibraryEntry>& out,
                       std::string& error);

  private:
    explicit Catalogue(sqlite3* db) : db_(db) {}
    bool exec(const char* sql, std::string& error);
    bool select_under(const std::string& columns, const std::vector<std::string>& dirs,
                      const std::function<void(const Statement&)>& row, std::string& error);
    std::string busy_or(const std::string& what) const;

    sqlite3* db_;
};

}  // namespace host
