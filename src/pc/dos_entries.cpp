#include "pc/dos_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pc/lib/dos.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

constexpr uint16_t SETTABLE = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;

// Inside this file only: a critical error was ignored, so the change is left out though the call
// succeeds.
constexpr uint16_t DOS_ERROR_IGNORED = 0xFFFF;

uint16_t host_rename(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : dos_error_of_errno(errno);
}

// The new file takes the old one's permissions and owner (where this process may give them), then
// its place: through links, the place of the file they end at, in whatever folder that is.
uint16_t host_replace(const fs::path& from, const fs::path& old) {
    std::error_code ec;
    const fs::path real = fs::canonical(old, ec);
    if (ec) return dos_error_of_errno(ec.value());
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return dos_error_of_errno(errno);
    if (!S_ISREG(st.st_mode)) return DOS_ERROR_ACCESS_DENIED;
    static_cast<void>(::chown(from.c_str(), st.st_uid, st.st_gid));
    if (::chmod(from.c_str(), st.st_mode & 07777) != 0) return dos_error_of_errno(errno);
    return ::rename(from.c_str(), real.c_str()) == 0 ? 0
           : errno == EXDEV                          ? DOS_ERROR_NOT_SAME_DEVICE
                                                     : dos_error_of_errno(errno);
}

}  // namespace

DosResult<DosTarget> read_target(const DosDrives& drives, DosCritical& critical, const char* path,
                                 uint16_t not_found) {
    using Result = DosResult<DosTarget>;
    const DosResult<DosPath> parsed = drives.parse(path);
    if (!parsed.ok()) return Result::fail(parsed.error);
    if (const uint16_t e = critical.read_directory(parsed.value.drive, not_found)) return Result::fail(e);
    return drives.target(parsed.value);
}

DosResult<DosTarget> DosEntries::existing(const char* path) {
    DosResult<DosTarget> target = read_target(drives_, critical_, path, DOS_ERROR_FILE_NOT_FOUND);
    if (target.ok() && !target.value.entry) return DosResult<DosTarget>::fail(DOS_ERROR_FILE_NOT_FOUND);
    return target;
}

uint16_t DosEntries::write_directory(uint8_t drive, bool& ignored) {
    const MediumOutcome outcome = critical_.access(drive, MediumAccess::WriteDirectory);
    ignored = outcome.kind == MediumOutcome::Kind::Ignored;
    return outcome.error;
}

uint16_t DosEntries::remove(const char* path) {
    const DosResult<DosTarget> target = existing(path);
    if (!target.ok()) return target.error;
    if (target.value.entry->is_directory() || target.value.entry->is_read_only())
        return DOS_ERROR_ACCESS_DENIED;
    bool ignored = false;
    if (const uint16_t e = write_directory(target.value.drive, ignored)) return e;
    if (!ignored && ::unlink(target.value.host_path().c_str()) != 0) return dos_error_of_errno(errno);
    return 0;
}

DosResult<uint16_t> DosEntries::attributes(const char* path) {
    const DosResult<DosTarget> target = existing(path);
    if (!target.ok()) return DosResult<uint16_t>::fail(target.error);
    return {target.value.entry->attributes};
}

uint16_t DosEntries::set_attributes(const char* path, uint16_t attributes) {
    if ((attributes & ~SETTABLE) != 0) return DOS_ERROR_ACCESS_DENIED;
    const DosResult<DosTarget> target = existing(path);
    if (!target.ok()) return target.error;
    bool ignored = false;
    if (const uint16_t e = write_directory(target.value.drive, ignored)) return e;
    if (ignored || target.value.entry->is_directory()) return 0;
    struct stat st {};
    const std::string host = target.value.host_path().string();
    if (::stat(host.c_str(), &st) != 0) return dos_error_of_errno(errno);
    const mode_t mode = (attributes & DOS_ATTR_READ_ONLY) != 0 ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                               : st.st_mode | S_IWUSR;
    return ::chmod(host.c_str(), mode) == 0 ? 0 : dos_error_of_errno(errno);
}

uint16_t DosEntries::move_ends(const char* from, const char* to, DosTarget& source, DosTarget& dest) {
    const DosResult<DosTarget> found = existing(from);
    if (!found.ok()) return found.error;
    const DosResult<DosPath> dest_path = drives_.parse(to);
    if (!dest_path.ok()) return dest_path.error;
    if (dest_path.value.drive != found.value.drive) return DOS_ERROR_NOT_SAME_DEVICE;
    const DosResult<DosTarget> named = drives_.target(dest_path.value);
    if (!named.ok()) return named.error;
    source = found.value;
    dest = named.value;
    bool ignored = false;
    if (const uint16_t e = write_directory(source.drive, ignored)) return e;
    return ignored ? DOS_ERROR_IGNORED : 0;
}

uint16_t DosEntries::rename(const char* from, const char* to) {
    DosTarget source, dest;
    const uint16_t e = move_ends(from, to, source, dest);
    if (e == 0 && dest.entry) return DOS_ERROR_ACCESS_DENIED;
    if (e) return e == DOS_ERROR_IGNORED ? 0 : e;
    return host_rename(source.host_path(), dest.host_path());
}

uint16_t DosEntries::replace(const char* from, const char* to) {
    DosTarget source, dest;
    const uint16_t e = move_ends(from, to, source, dest);
    if (e == 0 && dest.entry && (dest.entry->is_directory() || dest.entry->is_read_only()))
        return DOS_ERROR_ACCESS_DENIED;
    if (e) return e == DOS_ERROR_IGNORED ? 0 : e;
    if (!dest.entry) return host_rename(source.host_path(), dest.host_path());
    return host_replace(source.host_path(), dest.host_path());
}

}  // namespace pc
