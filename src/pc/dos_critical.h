// Critical errors: a failure of a drive's medium, injected by a test or met on the host, goes to the
// handler on vector 24h, and DOS obeys its answer. Tests put faults on drives here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/machine.h"

namespace pc {

// A fault stays on its drive until another replaces it.
enum class DosFault : uint8_t {
    None,
    NotReady,        // every access: critical error 2
    WriteProtected,  // creates, deletes, renames, attribute changes, data writes: critical error 0
    ReadError,       // data reads: critical error 11
    WriteError,      // data writes: critical error 10
    DiskFull,        // no critical error: data writes stop when the drive's free bytes are spent
    HardError,       // every access: a device error (bit 15 of the device error word), code 12
};

// Critical-error codes (DI) that the emulated drives raise.
constexpr uint8_t CRITICAL_WRITE_PROTECTED = 0;
constexpr uint8_t CRITICAL_NOT_READY = 2;
constexpr uint8_t CRITICAL_WRITE_FAULT = 10;
constexpr uint8_t CRITICAL_READ_FAULT = 11;
constexpr uint8_t CRITICAL_GENERAL_FAILURE = 12;

// The high byte of the device error word (AH), as DOS 3.1 and later fill it.
constexpr uint8_t CRITICAL_AH_WRITE = 0x01;
constexpr uint8_t CRITICAL_AH_DIRECTORY_AREA = 0x04;
constexpr uint8_t CRITICAL_AH_DATA_AREA = 0x06;
constexpr uint8_t CRITICAL_AH_ALL_ANSWERS = 0x38;  // fail, retry and ignore are allowed
constexpr uint8_t CRITICAL_AH_NOT_DISK = 0x80;

// How a service touches the medium.
enum class MediumAccess : uint8_t { ReadDirectory, WriteDirectory, ReadData, WriteData };

struct MediumOutcome {
    enum class Kind : uint8_t { Done, Ignored, Failed };
    Kind kind = Kind::Done;
    uint16_t error = 0;  // the DOS error of a failed access
};

// A host failure that `io` reports as a critical-error code; nullopt when all went well.
using MediumIo = std::function<std::optional<uint8_t>()>;

class DosCritical {
  public:
    // How often DOS repeats an access the handler answers retry before the call fails.
    static constexpr int MAX_RETRIES = 3;
    // The exit status when the handler answers abort.
    static constexpr int ABORT_STATUS = 0;

    explicit DosCritical(Machine& machine) : machine_(machine) {}

    // `free_bytes` counts for DiskFull only.
    void inject(uint8_t drive, DosFault fault, uint32_t free_bytes);
    // The bytes a write may still add to the drive: UINT32_MAX unless the drive is filling up.
    uint32_t room(uint8_t drive) const;
    void consume(uint8_t drive, uint32_t bytes);

    // One access to the medium of `drive`, repeated while the handler answers retry. Abort ends the
    // program (ProgramExit); fail gives error 83; a handler that returns to the program itself gives
    // error 3; ignore lets the service carry on as if the access had gone well.
    MediumOutcome access(uint8_t drive, MediumAccess kind, const MediumIo& io = {});
    // A directory read: 0 when it went through, else the error the service reports. An ignored read
    // found nothing, so the service reports `not_found`.
    uint16_t read_directory(uint8_t drive, uint16_t not_found);

  private:
    struct CriticalError {
        uint8_t code;
        bool device;
    };
    std::optional<CriticalError> injected(uint8_t drive, MediumAccess kind) const;
    uint8_t ask_handler(uint8_t drive, MediumAccess kind, const CriticalError& error);

    Machine& machine_;
    std::array<DosFault, 26> faults_{};
    std::array<uint32_t, 26> room_{};
};

}  // namespace pc
