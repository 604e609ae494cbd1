/*
 * Finds the entry a DOS path names and carries out the calls that delete, rename, replace and
 * re-attribute host files. A call that changes something resolves its path, asks for write access
 * to the medium and only then touches the host, so a failed access leaves the files as they were.
 * When the critical-error handler answers ignore, the call reports success and changes nothing.
 * After a delete or a move the folders involved are reported to DosDrives, whose name lookups are
 * cached.
 */
#include "pc/dos_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The new file takes the old one's owner (where this process may give it) and permissions.
uint16_t take_owner_and_mode(int fd, const struct stat& old) {
    // The owner goes first because changing it may clear the set-id bits, which fchmod() then
    // restores. A refusal is accepted, as an ordinary process may not give files away. The mask
    // drops the file-type bits: 0100644 becomes 0644.
    static_cast<void>(::fchown(fd, old.st_uid, old.st_gid));
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : dos_error_of_errno(errno);
}

bool copy_whole(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        // The end of the input counts as success only once fsync() has succeeded, since the caller
        // then lets the copy replace the old file.
        if (got == 0) return ::fsync(out) == 0;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) return false;
            if (put > 0) done += put;
        }
    }
}

// A file made only where the name is free, beside `real`, under a temporary name as a save's.
int create_beside(const fs::path& real, fs::path& made) {
    for (int n = 0; n < 1000; ++n) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "~SAVE%03d.$$$", n);
        made = real.parent_path() / leaf;
        // O_EXCL makes a taken name fail with EEXIST, which leads on to the next number; another
        // error ends the search. Mode 0600 holds until take_owner_and_mode() applies the old
        // file's.
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A rename cannot carry the new file to another file system: it is copied whole beside the file it
// replaces, and the copy takes that file's place in one step.
uint16_t replace_by_copy(const fs::path& from, const fs::path& real, const struct stat& old) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return dos_error_of_errno(errno);
    fs::path copy;
    const int out = create_beside(real, copy);
    uint16_t error = out < 0 ? dos_error_of_errno(errno) : 0;
    if (!error && !copy_whole(in, out)) error = DOS_ERROR_ACCESS_DENIED;
    if (!error) error = take_owner_and_mode(out, old);
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && !error) error = DOS_ERROR_ACCESS_DENIED;
    if (!error && ::rename(copy.c_str(), real.c_str()) != 0) error = dos_error_of_errno(errno);
    // On an error the copy goes and the old file stays; the source is removed only once the copy
    // has taken the old file's name.
    if (error && out >= 0) ::unlink(copy.c_str());
    if (!error) ::unlink(from.c_str());
    return error;
}

// The new file takes the old one's place: through links, the place of the file they end at, in
// whatever folder that is.
uint16_t host_replace(const fs::path& from, const fs::path& old) {
    std::error_code ec;
    // rename() onto a link would replace the link itself, so links are followed first.
    const fs::path real = fs::canonical(old, ec);
    if (ec) return dos_error_of_errno(ec.value());
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return dos_error_of_errno(errno);
    if (!S_ISREG(st.st_mode)) return DOS_ERROR_ACCESS_DENIED;
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return dos_error_of_errno(errno);
    // Done before the rename, so the file already has its final mode when it appears under the old
    // name.
    const uint16_t error = take_owner_and_mode(fd, st);
    ::close(fd);
    if (error) return error;
    if (::rename(from.c_str(), real.c_str()) == 0) return 0;
    return errno == EXDEV ? replace_by_copy(from, real, st) : dos_error_of_errno(errno);
}

}  // namespace

DosResult<DosTarget> read_target(const DosDrives& drives, DosCritical& critical, const char* path,
                                 uint16_t not_found) {
    using Result = DosResult<DosTarget>;
    const DosResult<DosPath> parsed = drives.parse(path);
    if (!parsed.ok()) return Result::fail(parsed.error);
    // A malformed path or an unmapped drive fails before this access, so it raises no critical
    // error.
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
    // Refused before the write access, so a read-only file on a write-protected drive gives access
    // denied without a write-protect critical error.
    if (target.value.entry->is_directory() || target.value.entry->is_read_only())
        return DOS_ERROR_ACCESS_DENIED;
    bool ignored = false;
    if (const uint16_t e = write_directory(target.value.drive, ignored)) return e;
    if (ignored) return 0;
    // errno is kept at once, since changed() may overwrite it; the folder is reported even when
    // the delete failed.
    const int error = ::unlink(target.value.host_path().c_str()) == 0 ? 0 : errno;
    drives_.changed(target.value.folder);
    return error == 0 ? 0 : dos_error_of_errno(error);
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
    // Of the settable bits only read-only reaches the host. Setting it takes write permission from
    // everyone, clearing it gives it back to the owner alone: 0664 becomes 0444, then 0644.
    const mode_t mode = (attributes & DOS_ATTR_READ_ONLY) != 0 ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                               : st.st_mode | S_IWUSR;
    return ::chmod(host.c_str(), mode) == 0 ? 0 : dos_error_of_errno(errno);
}

// Resolves both names, then asks for write access once, for the drive they share. The callers act
// on source and dest only when the result is 0; DOS_ERROR_IGNORED tells them to report success and
// do nothing.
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
    // Needed because the host's rename() may replace an existing file silently. It comes after
    // move_ends(), so a failed medium is reported ahead of a taken name, and an ignored error
    // succeeds even then.
    if (e == 0 && dest.entry) return DOS_ERROR_ACCESS_DENIED;
    if (e) return e == DOS_ERROR_IGNORED ? 0 : e;
    return moved(source, dest, host_rename(source.host_path(), dest.host_path()));
}

uint16_t DosEntries::replace(const char* from, const char* to) {
    DosTarget source, dest;
    const uint16_t e = move_ends(from, to, source, dest);
    if (e == 0 && dest.entry && (dest.entry->is_directory() || dest.entry->is_read_only()))
        return DOS_ERROR_ACCESS_DENIED;
    if (e) return e == DOS_ERROR_IGNORED ? 0 : e;
    if (!dest.entry) return moved(source, dest, host_rename(source.host_path(), dest.host_path()));
    return moved(source, dest, host_replace(source.host_path(), dest.host_path()));
}

// The host's rename runs while the arguments are worked out, before this body, so both folders are
// forgotten after the change, whether it worked or not.
uint16_t DosEntries::moved(const DosTarget& source, const DosTarget& dest, uint16_t result) {
    drives_.changed(source.folder);
    drives_.changed(dest.folder);
    return result;
}

}  // namespace pc
