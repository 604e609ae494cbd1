/*
 * Ties the DOS services to one set of drives and one critical-error path, which the file, entry
 * and search services share. Calls here check their arguments and the drive before they change or
 * report anything, and hand back DOS error codes.
 */
#include "pc/dos.h"

#include "pc/lib/dos.h"

namespace pc {

// Members are built in declaration order, so `critical_`, `drives_` and `console_` must stay
// declared ahead of the members that receive them.
Dos::Dos(Machine& machine)
    : critical_(machine),
      drives_(machine.config()),
      console_(machine),
      files_(drives_, critical_, console_),
      entries_(drives_, critical_),
      finder_(drives_, critical_),
      memory_(machine.config().far_memory),
      environment_(machine.config().environment, drives_) {}

void Dos::inject_fault(char drive, DosFault fault, uint32_t free_bytes) {
    // Clearing bit 5 folds lower case to upper: 'c' (63h) becomes 'C' (43h), index 2.
    const char letter = static_cast<char>(drive & ~0x20);
    if (letter >= 'A' && letter <= 'Z')
        critical_.inject(static_cast<uint8_t>(letter - 'A'), fault, free_bytes);
}

uint16_t Dos::change_directory(const char* path) {
    const DosResult<DosPath> parsed = drives_.parse(path);
    if (!parsed.ok()) return parsed.error;
    // The medium is read before the current directory changes, so a failed access leaves it as it
    // was.
    if (const uint16_t e = critical_.read_directory(parsed.value.drive, DOS_ERROR_PATH_NOT_FOUND)) return e;
    return drives_.change_directory(parsed.value);
}

DosResult<std::string> Dos::directory(uint8_t drive) const {
    const uint8_t which = drive == 0 ? drives_.current() : static_cast<uint8_t>(drive - 1);
    if (!drives_.mapped(which)) return DosResult<std::string>::fail(DOS_ERROR_INVALID_DRIVE);
    return {drives_.directory(which)};
}

DosResult<int16_t> Dos::exec(const char* program, const char* const* args) {
    if (!exec_handler_ || program == nullptr) return DosResult<int16_t>::fail(DOS_ERROR_FILE_NOT_FOUND);
    std::vector<std::string> arguments;
    for (const char* const* a = args; a != nullptr && *a != nullptr; ++a) arguments.emplace_back(*a);
    const int status = exec_handler_(program, arguments);
    if (status < 0) return DosResult<int16_t>::fail(DOS_ERROR_FILE_NOT_FOUND);
    // Only the low byte of the status survives: 256 comes back as 0.
    return {static_cast<int16_t>(status & 0xFF)};
}

}  // namespace pc
