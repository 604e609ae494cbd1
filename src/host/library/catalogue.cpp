/*
 * Stores LibraryEntry rows in a SQLite table keyed by path, reads them back by folder and replaces
 * or deletes them in batches. Catalogue::open makes the connection and the table, and the other
 * methods run on that one connection. Reads go through select_under, which hands rows to a
 * callback; writes go through update, between BEGIN and COMMIT or ROLLBACK. SQL text, parameter
 * binding and column reading share one column order, so a change to one needs the others changed
 * too. Error texts come from the connection's latest error, so they must be fetched before another
 * call replaces it.
 */
#include "host/library/catalogue.h"

#include <sqlite3.h>

#include <functional>

#include "host/lazy_library.h"

namespace host {

// One prepared statement, finalised when it goes.
class Statement {
  public:
    // A failed prepare leaves the handle null, which ok() reports; finalising a null handle does
    // nothing, so the destructor needs no test.
    Statement(sqlite3* db, const std::string& sql) {
        if (LAZY_CALL(sqlite_library, sqlite3_prepare_v2)(db, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK)
            s_ = nullptr;
    }
    ~Statement() { LAZY_CALL(sqlite_library, sqlite3_finalize)(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return s_ != nullptr; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string
    // may be gone by the time of step(), as the local prefix in bind_under is.
    void text(int i, const std::string& v) {
        LAZY_CALL(sqlite_library, sqlite3_bind_text)
        (s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, int64_t v) { LAZY_CALL(sqlite_library, sqlite3_bind_int64)(s_, i, v); }
    void real(int i, const std::optional<double>& v) {
        if (v)
            LAZY_CALL(sqlite_library, sqlite3_bind_double)(s_, i, *v);
        else
            LAZY_CALL(sqlite_library, sqlite3_bind_null)(s_, i);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return LAZY_CALL(sqlite_library, sqlite3_step)(s_); }
    // A reset alone keeps the bound values; clearing them too stops one row's values from reaching
    // the next.
    void reset() {
        LAZY_CALL(sqlite_library, sqlite3_reset)(s_);
        LAZY_CALL(sqlite_library, sqlite3_clear_bindings)(s_);
    }
    // Columns count from 0. SQL NULL gives an empty string, and taking the length from SQLite
    // keeps any zero bytes inside the text.
    std::string text_at(int i) const {
        const auto* t = reinterpret_cast<const char*>(LAZY_CALL(sqlite_library, sqlite3_column_text)(s_, i));
        return t ? std::string(t, static_cast<size_t>(LAZY_CALL(sqlite_library, sqlite3_column_bytes)(s_, i)))
                 : std::string();
    }
    int64_t integer_at(int i) const { return LAZY_CALL(sqlite_library, sqlite3_column_int64)(s_, i); }
    // The type is asked first because SQLite reads NULL as 0.0, which would pass for a real level
    // of 0 dBFS.
    std::optional<double> real_at(int i) const {
        if (LAZY_CALL(sqlite_library, sqlite3_column_type)(s_, i) == SQLITE_NULL) return std::nullopt;
        return LAZY_CALL(sqlite_library, sqlite3_column_double)(s_, i);
    }

  private:
    sqlite3_stmt* s_ = nullptr;
};

namespace {

// A second scan waits this long for the first one's write before it says the catalogue is busy.
constexpr int BUSY_TIMEOUT_MS = 10000;

// An existing table is left as it stands, so a column added here does not reach catalogues already
// on disk.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS files ("
    " path TEXT PRIMARY KEY, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, format TEXT NOT NULL,"
    " error TEXT NOT NULL, store_hash TEXT NOT NULL, settings_hash TEXT NOT NULL, samples INTEGER NOT NULL,"
    " peak_dbfs REAL, rms_dbfs REAL, rate INTEGER NOT NULL, channels INTEGER NOT NULL, frames INTEGER NOT "
    "NULL,"
    " taken INTEGER NOT NULL, cut INTEGER NOT NULL)";

constexpr const char* COLUMNS =
    "path, size, mtime_ns, format, error, store_hash, settings_hash, samples, peak_dbfs, rms_dbfs, rate,"
    " channels, frames, taken, cut";

// Compared as bytes: host names need not be UTF-8.
constexpr const char* UNDER = " FROM files WHERE substr(CAST(path AS BLOB), 1, ?2) = CAST(?1 AS BLOB)";

// The closing slash keeps sibling folders apart: "/snd" is bound as "/snd/" with length 5, which
// matches "/snd/kick.wav" but not "/snd2/kick.wav". The length is in bytes, as substr counts them
// on a BLOB.
void bind_under(Statement& s, const std::string& dir) {
    const std::string prefix = dir.ends_with("/") ? dir : dir + "/";
    s.text(1, prefix);
    s.integer(2, static_cast<int64_t>(prefix.size()));
}

void bind_entry(Statement& s, const LibraryEntry& e) {
    s.text(1, e.path);
    s.integer(2, e.size);
    s.integer(3, e.mtime_ns);
    s.text(4, e.format);
    s.text(5, e.error);
    s.text(6, e.store_hash);
    s.text(7, e.settings_hash);
    s.integer(8, e.samples);
    s.real(9, e.peak_dbfs);
    s.real(10, e.rms_dbfs);
    s.integer(11, e.rate);
    s.integer(12, e.channels);
    s.integer(13, static_cast<int64_t>(e.frames));
    s.integer(14, e.taken);
    s.integer(15, static_cast<int64_t>(e.cut));
}

// Column i here is parameter i + 1 in bind_entry: the path is bound as 1 and read as 0, cut bound
// as 15 and read as 14.
LibraryEntry entry_at(const Statement& s) {
    LibraryEntry e;
    e.path = s.text_at(0);
    e.size = s.integer_at(1);
    e.mtime_ns = s.integer_at(2);
    e.format = s.text_at(3);
    e.error = s.text_at(4);
    e.store_hash = s.text_at(5);
    e.settings_hash = s.text_at(6);
    e.samples = static_cast<uint32_t>(s.integer_at(7));
    e.peak_dbfs = s.real_at(8);
    e.rms_dbfs = s.real_at(9);
    e.rate = static_cast<uint32_t>(s.integer_at(10));
    e.channels = static_cast<uint32_t>(s.integer_at(11));
    e.frames = static_cast<uint64_t>(s.integer_at(12));
    e.taken = static_cast<uint32_t>(s.integer_at(13));
    e.cut = static_cast<uint64_t>(s.integer_at(14));
    return e;
}

}  // namespace

std::unique_ptr<Catalogue> Catalogue::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (LAZY_CALL(sqlite_library, sqlite3_open_v2)(
            path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails; its message must be copied
        // before the close frees it.
        error = path + ": " + (db ? LAZY_CALL(sqlite_library, sqlite3_errmsg)(db) : "cannot be opened");
        LAZY_CALL(sqlite_library, sqlite3_close)(db);
        return nullptr;
    }
    LAZY_CALL(sqlite_library, sqlite3_busy_timeout)(db, BUSY_TIMEOUT_MS);
    // From here the object owns the connection, so a failed schema closes it through the
    // destructor.
    std::unique_ptr<Catalogue> c(new Catalogue(db));
    if (!c->exec(SCHEMA, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return c;
}

Catalogue::~Catalogue() {
    LAZY_CALL(sqlite_library, sqlite3_close)(db_);
}

std::string Catalogue::busy_or(const std::string& what) const {
    const int code = LAZY_CALL(sqlite_library, sqlite3_errcode)(db_);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return "the catalogue is busy: another scan is writing it";
    return what + ": " + LAZY_CALL(sqlite_library, sqlite3_errmsg)(db_);
}

bool Catalogue::exec(const char* sql, std::string& error) {
    if (LAZY_CALL(sqlite_library, sqlite3_exec)(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = busy_or("the catalogue");
    return false;
}

// Runs one statement once per folder, so rows are sorted within a folder, not across them, and a
// row under two overlapping folders is delivered twice. Rows handed over before a failure stay
// with the caller.
bool Catalogue::select_under(const std::string& columns, const std::vector<std::string>& dirs,
                             const std::function<void(const Statement&)>& row, std::string& error) {
    Statement s(db_, "SELECT " + columns + UNDER + " ORDER BY path");
    bool ok = s.ok();
    for (size_t i = 0; ok && i < dirs.size(); ++i) {
        bind_under(s, dirs[i]);
        int r;
        while ((r = s.step()) == SQLITE_ROW) row(s);
        ok = r == SQLITE_DONE;
        s.reset();
    }
    if (!ok) error = busy_or("the catalogue");
    return ok;
}

bool Catalogue::stamps_under(const std::vector<std::string>& dirs, std::map<std::string, FileStamp>& out,
                             std::string& error) {
    return select_under(
        "path, size, mtime_ns", dirs,
        [&](const Statement& s) {
            out[s.text_at(0)] = {s.integer_at(1), s.integer_at(2)};
        },
        error);
}

bool Catalogue::entries_under(const std::vector<std::string>& dirs, std::vector<LibraryEntry>& out,
                              std::string& error) {
    return select_under(
        COLUMNS, dirs, [&](const Statement& s) { out.push_back(entry_at(s)); }, error);
}

bool Catalogue::update(const std::vector<LibraryEntry>& changed, const std::vector<std::string>& gone,
                       std::string& error) {
    if (changed.empty() && gone.empty()) return true;
    // IMMEDIATE takes the write lock now, so the wait for another writer comes before any row is
    // changed.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    Statement put(db_, std::string("INSERT OR REPLACE INTO files (") + COLUMNS +
                           ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    Statement drop(db_, "DELETE FROM files WHERE path = ?1");
    bool ok = put.ok() && drop.ok();
    for (size_t i = 0; ok && i < changed.size(); ++i) {
        bind_entry(put, changed[i]);
        ok = put.step() == SQLITE_DONE;
        put.reset();
    }
    // Deletions follow the writes, so a path in both lists ends up dropped. Deleting a path that
    // has no row still counts as done.
    for (size_t i = 0; ok && i < gone.size(); ++i) {
        drop.text(1, gone[i]);
        ok = drop.step() == SQLITE_DONE;
        drop.reset();
    }
    if (ok && exec("COMMIT", error)) return true;
    // A failed COMMIT has already filled in its reason; a failed step is read here, before
    // ROLLBACK overwrites the connection's error.
    if (error.empty()) error = busy_or("the catalogue");
    LAZY_CALL(sqlite_library, sqlite3_exec)(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace host
