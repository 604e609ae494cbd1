/*
 * Serves the program's handle calls from host descriptors, through a fixed table whose slot index
 * is the handle. Creating and opening resolve the path with read_target, open the host file and
 * end in take, which fills a slot; calls on a handle begin at file, which gives back that slot or
 * null. Transfers run inside critical_.access, whose outcome decides whether the program sees the
 * real result, an error or a pretended success. The position lives only in the host descriptor, so
 * an ignored fault has to move it by hand.
 */
#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/dos_entries.h"
#include "pc/lib/dos.h"

namespace pc {

namespace {

using Kind = MediumOutcome::Kind;

constexpr uint8_t ACCESS_MODE_MASK = 0x07;  // the sharing and inheritance bits above do not matter here
constexpr mode_t ALL_WRITE_BITS = S_IWUSR | S_IWGRP | S_IWOTH;

int host_flags(uint8_t access) {
    if (access == DOS_OPEN_WRITE) return O_WRONLY;
    return access == DOS_OPEN_READ_WRITE ? O_RDWR : O_RDONLY;
}

// Only a regular file is opened, and without waiting: a pipe or device put in a listed file's place
// must not hang the machine.
int open_regular(const std::filesystem::path& path, int flags) {
    // O_NONBLOCK lets the open of a pipe return at once; it is cleared again once the file is
    // known to be regular. The 0666 counts only with O_CREAT, and the umask cuts it down.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno; take turns it into the DOS error.
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

off_t size_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

off_t position_of(int fd) {
    return std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
}

}  // namespace

DosFiles::DosFiles(DosDrives& drives, DosCritical& critical, DosConsole& console)
    : drives_(drives), critical_(critical), console_(console) {
    using FileKind = OpenFile::Kind;
    for (int h = 0; h < 3; ++h) table_[h].kind = FileKind::Console;  // input, output, error
    for (int h = 3; h < 5; ++h) table_[h].kind = FileKind::Null;     // auxiliary, printer
}

DosFiles::~DosFiles() {
    for (OpenFile& f : table_) {
        if (f.kind == OpenFile::Kind::File) ::close(f.fd);
    }
}

// Null stands for a number out of range as well as for a free slot, so callers need just one test
// for a bad handle.
DosFiles::OpenFile* DosFiles::file(int16_t handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= HANDLES) return nullptr;
    OpenFile& f = table_[handle];
    return f.kind == OpenFile::Kind::Free ? nullptr : &f;
}

bool DosFiles::has_free_handle() const {
    return std::any_of(table_.begin(), table_.end(),
                       [](const OpenFile& f) { return f.kind == OpenFile::Kind::Free; });
}

// Takes ownership of `fd`: it ends up in a slot or is closed. The search from 0 gives the lowest
// free number, so a program that closes handle 1 and opens a file, with 0 still in use, gets 1
// again and has redirected its output.
DosResult<int16_t> DosFiles::take(int fd, uint8_t drive, uint8_t access) {
    if (fd < 0) return DosResult<int16_t>::fail(dos_error_of_errno(errno));
    for (size_t h = 0; h < HANDLES; ++h) {
        if (table_[h].kind != OpenFile::Kind::Free) continue;
        table_[h] = OpenFile{OpenFile::Kind::File, fd, drive, access};
        return {static_cast<int16_t>(h)};
    }
    ::close(fd);
    return DosResult<int16_t>::fail(DOS_ERROR_TOO_MANY_FILES);
}

DosResult<int16_t> DosFiles::create(const char* text, uint16_t attributes, Create how) {
    using Result = DosResult<int16_t>;
    if ((attributes & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) != 0)
        return Result::fail(DOS_ERROR_ACCESS_DENIED);
    // Asked before the host is touched: the open below may truncate a file, which must not happen
    // for a call that has no handle to give.
    if (!has_free_handle()) return Result::fail(DOS_ERROR_TOO_MANY_FILES);
    const DosResult<DosTarget> target = read_target(drives_, critical_, text, DOS_ERROR_PATH_NOT_FOUND);
    if (!target.ok()) return Result::fail(target.error);
    const uint8_t drive = target.value.drive;
    const std::optional<DosDirEntry>& entry = target.value.entry;
    if (entry && how == Create::New) return Result::fail(DOS_ERROR_FILE_EXISTS);
    if (entry && (entry->is_directory() || entry->is_read_only()))
        return Result::fail(DOS_ERROR_ACCESS_DENIED);
    const MediumOutcome outcome = critical_.access(drive, MediumAccess::WriteDirectory);
    if (outcome.kind == Kind::Failed) return Result::fail(outcome.error);
    // A file slot on /dev/null accepts the writes and drops them, and reads find the end at once.
    if (outcome.kind == Kind::Ignored)
        return take(::open("/dev/null", O_RDWR | O_CLOEXEC), drive, DOS_OPEN_READ_WRITE);
    // O_EXCL makes the host itself refuse a name that appeared after the directory was read; its
    // EEXIST is reported like an entry found above.
    const int fd =
        open_regular(target.value.host_path(), O_RDWR | O_CREAT | (how == Create::New ? O_EXCL : O_TRUNC));
    if (fd < 0 && errno == EEXIST) return Result::fail(DOS_ERROR_FILE_EXISTS);
    drives_.changed(target.value.folder);
    struct stat st {};
    // The host checks permissions when a file is opened, so dropping the write bits now, say from
    // 0644 to 0444, leaves this descriptor writable.
    if (fd >= 0 && (attributes & DOS_ATTR_READ_ONLY) != 0 && ::fstat(fd, &st) == 0) {
        ::fchmod(fd, st.st_mode & ~ALL_WRITE_BITS);
    }
    return take(fd, drive, DOS_OPEN_READ_WRITE);
}

DosResult<int16_t> DosFiles::open(const char* text, uint8_t access) {
    using Result = DosResult<int16_t>;
    // The mask leaves 0 to 7: access 0x42 becomes mode 2, and 3 to 7 still have to be refused.
    const uint8_t mode = access & ACCESS_MODE_MASK;
    if (mode > DOS_OPEN_READ_WRITE) return Result::fail(DOS_ERROR_INVALID_ACCESS);
    if (!has_free_handle()) return Result::fail(DOS_ERROR_TOO_MANY_FILES);
    const DosResult<DosTarget> target = existing_file(text);
    if (!target.ok()) return Result::fail(target.error);
    if (mode != DOS_OPEN_READ && target.value.entry->is_read_only())
        return Result::fail(DOS_ERROR_ACCESS_DENIED);
    const DosResult<int16_t> opened =
        take(open_regular(target.value.host_path(), host_flags(mode)), target.value.drive, mode);
    if (opened.ok() && mode == DOS_OPEN_READ) note_read(text);
    return opened;
}

// Cuts after the last separator or drive colon: C:\SND\KICK.WAV and C:KICK.WAV both leave
// KICK.WAV, and a bare name stays whole.
void DosFiles::note_read(const char* path) {
    const std::string whole = path;
    const size_t cut = whole.find_last_of("\\/:");
    last_read_ = cut == std::string::npos ? whole : whole.substr(cut + 1);
}

DosResult<DosTarget> DosFiles::existing_file(const char* path) {
    using Result = DosResult<DosTarget>;
    DosResult<DosTarget> target = read_target(drives_, critical_, path, DOS_ERROR_FILE_NOT_FOUND);
    if (!target.ok()) return target;
    // An absent entry is no error for read_target, since create needs that case; here it is one.
    if (!target.value.entry) return Result::fail(DOS_ERROR_FILE_NOT_FOUND);
    if (target.value.entry->is_directory()) return Result::fail(DOS_ERROR_ACCESS_DENIED);
    return target;
}

// The standard devices can be closed too; take may then hand out their numbers.
uint16_t DosFiles::close(int16_t handle) {
    OpenFile* f = file(handle);
    if (!f) return DOS_ERROR_INVALID_HANDLE;
    if (f->kind == OpenFile::Kind::File) ::close(f->fd);
    *f = OpenFile{};
    return 0;
}

DosResult<uint16_t> DosFiles::read(int16_t handle, void* buffer, uint16_t count) {
    OpenFile* f = file(handle);
    if (!f) return DosResult<uint16_t>::fail(DOS_ERROR_INVALID_HANDLE);
    if (f->kind != OpenFile::Kind::File) return {0};  // no typed input reaches the program through DOS
    if (f->access == DOS_OPEN_WRITE) return DosResult<uint16_t>::fail(DOS_ERROR_ACCESS_DENIED);
    return read_file(*f, static_cast<uint8_t*>(buffer), count);
}

// An ignored read fault counts the sectors as read: the rest of what the file holds reads as zeros.
DosResult<uint16_t> DosFiles::read_file(OpenFile& f, uint8_t* buffer, uint16_t count) {
    // Kept outside the callback, so that a repeated attempt goes on after the bytes already read
    // and an ignored fault knows where its zeros start.
    size_t done = 0;
    const MediumOutcome outcome =
        critical_.access(f.drive, MediumAccess::ReadData, [&]() -> std::optional<uint8_t> {
            while (done < count) {
                const ssize_t n = ::read(f.fd, buffer + done, count - done);
                if (n == 0) break;
                if (n > 0) {
                    done += static_cast<size_t>(n);
                } else if (errno != EINTR) {
                    return CRITICAL_READ_FAULT;
                }
            }
            return std::nullopt;
        });
    if (outcome.kind == Kind::Failed) return DosResult<uint16_t>::fail(outcome.error);
    if (outcome.kind == Kind::Ignored) {
        // With 1000 bytes in the file, the position at 900 and a fault before the first of 512
        // bytes, 100 are zeroed, skipped and reported, the count a good read would give. A
        // position past the end leaves nothing to skip.
        const off_t left = std::max<off_t>(size_of(f.fd) - position_of(f.fd), 0);
        const size_t skipped = std::min<size_t>(count - done, static_cast<size_t>(left));
        std::memset(buffer + done, 0, skipped);
        ::lseek(f.fd, static_cast<off_t>(skipped), SEEK_CUR);
        done += skipped;
    }
    return {static_cast<uint16_t>(done)};
}

DosResult<uint16_t> DosFiles::write(int16_t handle, const void* buffer, uint16_t count) {
    OpenFile* f = file(handle);
    if (!f) return DosResult<uint16_t>::fail(DOS_ERROR_INVALID_HANDLE);
    const char* bytes = static_cast<const char*>(buffer);
    switch (f->kind) {
        case OpenFile::Kind::Console:
            console_.write(std::string_view(bytes, count));
            return {count};
        case OpenFile::Kind::Null:
            return {count};
        default:
            break;
    }
    if (f->access == DOS_OPEN_READ) return DosResult<uint16_t>::fail(DOS_ERROR_ACCESS_DENIED);
    return write_file(*f, static_cast<const uint8_t*>(buffer), count);
}

// A full disk is no critical error: the short count tells. An ignored write fault counts the bytes
// as written, though they never reach the file.
DosResult<uint16_t> DosFiles::write_file(OpenFile& f, const uint8_t* buffer, uint16_t count) {
    const off_t size_before = size_of(f.fd);
    const uint16_t fits = room_for(f, count);
    size_t done = 0;
    const MediumOutcome outcome =
        critical_.access(f.drive, MediumAccess::WriteData, [&]() -> std::optional<uint8_t> {
            // A DOS write of no bytes sets the file's length to the current position; the loop
            // below then has nothing to do.
            if (count == 0 && ::ftruncate(f.fd, position_of(f.fd)) != 0) return CRITICAL_WRITE_FAULT;
            while (done < fits) {
                const ssize_t n = ::write(f.fd, buffer + done, fits - done);
                if (n > 0) {
                    done += static_cast<size_t>(n);
                } else if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
                    // Leaves the loop without a fault, so the call succeeds with a count below
                    // what was asked for.
                    break;
                } else if (errno != EINTR) {
                    return CRITICAL_WRITE_FAULT;
                }
            }
            return std::nullopt;
        });
    if (outcome.kind == Kind::Failed) return DosResult<uint16_t>::fail(outcome.error);
    // The position moves over the bytes that were not written, so the program's next write lands
    // where it expects.
    if (outcome.kind == Kind::Ignored) {
        ::lseek(f.fd, static_cast<off_t>(count - done), SEEK_CUR);
        done = count;
    }
    // Only growth is charged: writing 200 bytes at 200 into a file of 300 costs 100, and a file
    // cut shorter costs nothing.
    critical_.consume(f.drive, static_cast<uint32_t>(std::max<off_t>(size_of(f.fd) - size_before, 0)));
    return {static_cast<uint16_t>(done)};
}

// How many of `count` bytes fit the room left on a filling drive; only bytes that grow the file
// need room.
uint16_t DosFiles::room_for(const OpenFile& f, uint16_t count) const {
    const uint32_t room = critical_.room(f.drive);
    if (room == UINT32_MAX) return count;
    const off_t end = position_of(f.fd) + count;
    const off_t growth = std::max<off_t>(end - size_of(f.fd), 0);
    if (growth <= room) return count;
    // For 100 bytes at 950 in a file of 1000 with room for 20, the growth is 50 and the excess 30,
    // so 70 fit: 50 over old bytes and 20 new. A position past the end adds the gap to the growth,
    // so the excess can pass the count and nothing fits.
    const off_t excess = growth - room;
    return excess >= count ? 0 : static_cast<uint16_t>(count - excess);
}

DosResult<int32_t> DosFiles::seek(int16_t handle, int32_t offset, uint8_t origin) {
    using Result = DosResult<int32_t>;
    OpenFile* f = file(handle);
    if (!f) return Result::fail(DOS_ERROR_INVALID_HANDLE);
    if (origin > DOS_SEEK_END) return Result::fail(DOS_ERROR_INVALID_FUNCTION);
    if (f->kind != OpenFile::Kind::File) return {0};
    const off_t base = origin == DOS_SEEK_SET   ? 0
                       : origin == DOS_SEEK_CUR ? position_of(f->fd)
                                                : size_of(f->fd);
    // Checked before the host position moves, so a refused seek changes nothing. Offset -100 from
    // the end of 1000 bytes gives 900; a target past the end is allowed, up to the largest
    // position the result can hold.
    const off_t target = base + offset;
    if (target < 0 || target > INT32_MAX) return Result::fail(DOS_ERROR_INVALID_FUNCTION);
    ::lseek(f->fd, target, SEEK_SET);
    return {static_cast<int32_t>(target)};
}

uint16_t DosFiles::lock(int16_t handle, uint32_t offset, uint32_t length, bool unlock) {
    OpenFile* f = file(handle);
    if (!f) return DOS_ERROR_INVALID_HANDLE;
    if (f->kind != OpenFile::Kind::File) return 0;
    // Zeroed as a whole because locks of this kind demand an l_pid of 0.
    struct flock region {};
    // The host grants a write lock only on a descriptor open for writing, so a read-only handle
    // takes a shared one, and two such handles can hold the same region.
    region.l_type = unlock ? F_UNLCK : f->access == DOS_OPEN_READ ? F_RDLCK : F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_start = offset;
    region.l_len = length;
    if (::fcntl(f->fd, F_OFD_SETLK, &region) == 0) return 0;
    return errno == EAGAIN || errno == EACCES ? DOS_ERROR_LOCK_VIOLATION : dos_error_of_errno(errno);
}

DosResult<DosStamp> DosFiles::stamp(int16_t handle) {
    OpenFile* f = file(handle);
    if (!f) return DosResult<DosStamp>::fail(DOS_ERROR_INVALID_HANDLE);
    struct stat st {};
    // A device, or a file the host cannot describe, gets the current time.
    if (f->kind == OpenFile::Kind::File && ::fstat(f->fd, &st) == 0) return {dos_stamp_of(st.st_mtime)};
    return {dos_stamp_of(std::time(nullptr))};
}

}  // namespace pc
