// The handle table (functions 3Ch to 42h): twenty handles, of which 0 to 4 start as the standard
// devices (input, output, error, auxiliary, printer). Files are host files in a drive's folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/dos_console.h"
#include "pc/dos_critical.h"
#include "pc/dos_directory.h"
#include "pc/dos_drives.h"
#include "pc/dos_result.h"

namespace pc {

class DosFiles {
  public:
    static constexpr size_t HANDLES = 20;

    DosFiles(DosDrives& drives, DosCritical& critical, DosConsole& console);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // Creating over a read-only file is refused. A file created read-only still takes writes through
    // the handle that created it, as on DOS. A create whose critical error was ignored gives a
    // handle whose writes reach nothing.
    // Create::New fails with DOS_ERROR_FILE_EXISTS when the name is taken, on the host too.
    enum class Create : uint8_t { Truncate, New };
    DosResult<int16_t> create(const char* path, uint16_t attributes, Create how = Create::Truncate);
    // Opening a read-only file for writing is refused.
    DosResult<int16_t> open(const char* path, uint8_t access);
    // The one way from a DOS path to an existing host file, for an open and for the PC's services
    // that read host files themselves (the sound files): the drive's directory read on the way, so
    // its faults are critical errors on vector 24h and the handler's answer is obeyed. A folder is
    // refused.
    DosResult<DosTarget> existing_file(const char* path);
    uint16_t close(int16_t handle);
    DosResult<uint16_t> read(int16_t handle, void* buffer, uint16_t count);
    DosResult<uint16_t> write(int16_t handle, const void* buffer, uint16_t count);
    // A position before the start of the file is refused.
    DosResult<int32_t> seek(int16_t handle, int32_t offset, uint8_t origin);
    // A lock on the host's open file, not the process: another machine's handle, in this process
    // or another, is refused the region.
    uint16_t lock(int16_t handle, uint32_t offset, uint32_t length, bool unlock);
    DosResult<DosStamp> stamp(int16_t handle);

    // The name (no drive or directories) of the last file the program opened to read, as it
    // named it; the host's window tells it as the sample in memory. Empty before the first.
    const std::string& last_read() const { return last_read_; }
    void note_read(const char* path);

  private:
    struct OpenFile {
        enum class Kind : uint8_t { Free, Console, Null, File };
        Kind kind = Kind::Free;
        int fd = -1;
        uint8_t drive = 0;
        uint8_t access = 0;
    };

    OpenFile* file(int16_t handle);
    DosResult<int16_t> take(int fd, uint8_t drive, uint8_t access);
    bool has_free_handle() const;
    DosResult<uint16_t> read_file(OpenFile& f, uint8_t* buffer, uint16_t count);
    DosResult<uint16_t> write_file(OpenFile& f, const uint8_t* buffer, uint16_t count);
    uint16_t room_for(const OpenFile& f, uint16_t count) const;

    DosDrives& drives_;
    DosCritical& critical_;
    DosConsole& console_;
    std::array<OpenFile, HANDLES> table_;
    std::string last_read_;
};

}  // namespace pc
