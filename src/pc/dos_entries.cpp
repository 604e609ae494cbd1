#include "pc/dos_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/lib/dos.h"

namespace pc {

namespace {

constexpr uint16_t SETTABLE = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;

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
    if (ignored) return 0;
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
    const mode_t mode = (attributes & DOS_ATTR_READ_ONLY) != 0 ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                               : st.st_mode | S_IWUSR;
    return ::chmod(host.c_str(), mode) == 0 ? 0 : dos_error_of_errno(errno);
}

uint16_t DosEntries::rename(const char* from, const char* to) {
    const DosResult<DosTarget> source = existing(from);
    if (!source.ok()) return source.error;
    const DosResult<DosPath> dest_path = drives_.parse(to);
    if (!dest_path.ok()) return dest_path.error;
    if (dest_path.value.drive != source.value.drive) return DOS_ERROR_NOT_SAME_DEVICE;
    const DosResult<DosTarget> dest = drives_.target(dest_path.value);
    if (!dest.ok()) return dest.error;
    if (dest.value.entry) return DOS_ERROR_ACCESS_DENIED;
    bool ignored = false;
    if (const uint16_t e = write_directory(source.value.drive, ignored)) return e;
    if (ignored) return 0;
    const std::string old_host = source.value.host_path().string(),
                      new_host = dest.value.host_path().string();
    const int error = ::rename(old_host.c_str(), new_host.c_str()) == 0 ? 0 : errno;
    drives_.changed(source.value.folder);
    drives_.changed(dest.value.folder);
    return error == 0 ? 0 : dos_error_of_errno(error);
}

}  // namespace pc
