/*
 * Decides how an access to a drive's medium ends. An injected fault or a failure reported by the
 * host operation becomes a critical error, the program's handler is asked, and its answer
 * finishes, repeats or fails the access or ends the program. A filling disk takes another path:
 * callers ask for the room left and report what they used.
 */
#include "pc/dos_critical.h"

#include <algorithm>

#include "pc/lib/dos.h"

namespace pc {

namespace {

bool is_write(MediumAccess kind) {
    return kind == MediumAccess::WriteDirectory || kind == MediumAccess::WriteData;
}
bool is_data(MediumAccess kind) {
    return kind == MediumAccess::ReadData || kind == MediumAccess::WriteData;
}

}  // namespace

void DosCritical::inject(uint8_t drive, DosFault fault, uint32_t free_bytes) {
    if (drive >= faults_.size()) return;
    faults_[drive] = fault;
    room_[drive] = free_bytes;
}

// UINT32_MAX doubles as "no limit", which is also the answer for a drive number outside the table.
uint32_t DosCritical::room(uint8_t drive) const {
    return drive < faults_.size() && faults_[drive] == DosFault::DiskFull ? room_[drive] : UINT32_MAX;
}

void DosCritical::consume(uint8_t drive, uint32_t bytes) {
    // The subtraction is capped so the count stops at zero: with 100 bytes left, consuming 300
    // leaves 0 instead of wrapping to a huge room.
    if (room(drive) != UINT32_MAX) room_[drive] -= std::min(bytes, room_[drive]);
}

std::optional<DosCritical::CriticalError> DosCritical::injected(uint8_t drive, MediumAccess kind) const {
    if (drive >= faults_.size()) return std::nullopt;
    switch (faults_[drive]) {
        case DosFault::NotReady:
            return CriticalError{CRITICAL_NOT_READY, false};
        case DosFault::HardError:
            return CriticalError{CRITICAL_GENERAL_FAILURE, true};
        case DosFault::WriteProtected:
            if (is_write(kind)) return CriticalError{CRITICAL_WRITE_PROTECTED, false};
            return std::nullopt;
        case DosFault::ReadError:
            if (kind == MediumAccess::ReadData) return CriticalError{CRITICAL_READ_FAULT, false};
            return std::nullopt;
        case DosFault::WriteError:
            if (kind == MediumAccess::WriteData) return CriticalError{CRITICAL_WRITE_FAULT, false};
            return std::nullopt;
        case DosFault::None:
        // A full disk raises no critical error here; it shows only through `room`.
        case DosFault::DiskFull:
            return std::nullopt;
    }
    return std::nullopt;
}

// Without a handler of the program's on the vector, DOS's own would ask the user; we take that
// answer to be abort.
uint8_t DosCritical::ask_handler(uint8_t drive, MediumAccess kind, const CriticalError& error) {
    const Vector& vector = machine_.vectors().get(CRITICAL_ERROR_VECTOR);
    if (vector.kind != Vector::Kind::Handler || vector.handler == nullptr) return CRITICAL_ABORT;
    // AH tells the handler what failed: a data write on a disk gives 38h + 06h + 01h = 3Fh, a
    // directory read 3Ch.
    uint8_t ah =
        CRITICAL_AH_ALL_ANSWERS | (is_data(kind) ? CRITICAL_AH_DATA_AREA : CRITICAL_AH_DIRECTORY_AREA);
    if (is_write(kind)) ah |= CRITICAL_AH_WRITE;
    if (error.device) ah |= CRITICAL_AH_NOT_DISK;
    Registers regs;
    regs.ax = static_cast<uint16_t>((ah << 8) | drive);
    regs.di = error.code;
    machine_.raise_interrupt(CRITICAL_ERROR_VECTOR, regs);
    // The handler's answer is taken from AL, which held the drive number on entry; a handler that
    // leaves AL alone therefore answers with that number.
    return regs.al();
}

MediumOutcome DosCritical::access(uint8_t drive, MediumAccess kind, const MediumIo& io) {
    using Kind = MediumOutcome::Kind;
    // The first try and three retries make four attempts at most; a retry answer after the fourth
    // fails the call.
    for (int retries = 0;; ++retries) {
        std::optional<CriticalError> error = injected(drive, kind);
        // An injected fault is looked up afresh on each round and keeps `io` from running, so the
        // host is not touched. `io` may run several times and must bear repetition.
        if (!error && io) {
            if (const std::optional<uint8_t> code = io()) error = CriticalError{*code, false};
        }
        if (!error) return {Kind::Done, 0};
        switch (ask_handler(drive, kind, *error)) {
            case CRITICAL_IGNORE:
                return {Kind::Ignored, 0};
            case CRITICAL_RETRY:
                if (retries < MAX_RETRIES) continue;
                return {Kind::Failed, DOS_ERROR_FAIL_ON_CRITICAL};
            case CRITICAL_ABORT:
                // Abort leaves by exception, so callers get no outcome and their remaining steps
                // are skipped.
                throw ProgramExit{ABORT_STATUS};
            case CRITICAL_RETURN_TO_PROGRAM:
                return {Kind::Failed, DOS_ERROR_PATH_NOT_FOUND};
            default:
                return {Kind::Failed, DOS_ERROR_FAIL_ON_CRITICAL};
        }
    }
}

uint16_t DosCritical::read_directory(uint8_t drive, uint16_t not_found) {
    const MediumOutcome outcome = access(drive, MediumAccess::ReadDirectory);
    // An ignored access carries error 0, which would read as success, so it is replaced by
    // `not_found`.
    return outcome.kind == MediumOutcome::Kind::Ignored ? not_found : outcome.error;
}

}  // namespace pc
