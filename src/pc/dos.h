// DOS (INT 21h) of the emulated PC: drives mapped to host folders, handle files, directory
// searches, the environment, far memory, the console and the critical-error path. The program's
// library (src/pc/lib/dos.h) calls it; tests put faults on its drives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos_console.h"
#include "pc/dos_critical.h"
#include "pc/dos_drives.h"
#include "pc/dos_entries.h"
#include "pc/dos_environment.h"
#include "pc/dos_files.h"
#include "pc/dos_find.h"
#include "pc/dos_memory.h"
#include "pc/machine.h"

namespace pc {

// Runs a program for function 4Bh and answers its exit status, or -1 when it cannot be started.
using DosExecHandler = std::function<int(const std::string& program, const std::vector<std::string>& args)>;

class Dos {
  public:
    explicit Dos(Machine& machine);

    // Puts `fault` on `drive` ('A' to 'Z') for every later access; DiskFull leaves `free_bytes`
    // for data writes. DosFault::None takes a fault away.
    void inject_fault(char drive, DosFault fault, uint32_t free_bytes = 0);
    // The host's way to run programs; without one, function 4Bh finds no program.
    void set_exec_handler(DosExecHandler handler) { exec_handler_ = std::move(handler); }

    uint16_t error() const { return error_; }
    void set_error(uint16_t code) { error_ = code; }

    DosDrives& drives() { return drives_; }
    DosFiles& files() { return files_; }
    DosEntries& entries() { return entries_; }
    DosFinder& finder() { return finder_; }
    DosMemory& memory() { return memory_; }
    DosConsole& console() { return console_; }
    const DosEnvironment& environment() const { return environment_; }

    // 3Bh: the directory a path names becomes the current one of its drive.
    uint16_t change_directory(const char* path);
    // 47h: drive 0 is the current one, 1 is A.
    DosResult<std::string> directory(uint8_t drive) const;
    DosResult<int16_t> exec(const char* program, const char* const* args);

  private:
    DosCritical critical_;
    DosDrives drives_;
    DosConsole console_;
    DosFiles files_;
    DosEntries entries_;
    DosFinder finder_;
    DosMemory memory_;
    DosEnvironment environment_;
    DosExecHandler exec_handler_;
    uint16_t error_ = 0;
};

}  // namespace pc
