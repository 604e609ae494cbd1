/*
 * Faults are injected on an emulated drive C: and a critical error handler answers them, while the
 * tests check what the calling program gets back and what the handler was told. The handler is a
 * plain function, so tests steer it and read it through the globals below. Constructing a Drive
 * makes the machine, installs the handler and resets the call count and the clearing flag, but not
 * the answer, which a test sets itself before a fault can reach the handler. A fault is injected
 * after that, as it belongs to the current machine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

using pc::DosFault;

uint8_t answer = pc::CRITICAL_IGNORE;
// When set, the handler removes the fault before it answers, so that a retry finds the drive
// working.
bool clear_fault_when_called = false;
int calls = 0;
pc::Registers seen;

// AL brings the drive number in and takes the answer out, so the registers are copied before AL is
// overwritten.
void critical_handler(pc::Registers& regs) {
    ++calls;
    seen = regs;
    if (clear_fault_when_called) pc::current_machine().dos().inject_fault('C', DosFault::None);
    regs.set_al(answer);
}

void fault(DosFault f) {
    pc::current_machine().dos().inject_fault('C', f);
}

// The file is opened before the fault is set, so that the fault strikes the read or write made
// with the handle and not the open.
int32_t open_for(uint8_t access, DosFault f) {
    const int16_t h = pc::dos_open("DATA.BIN", access);
    fault(f);
    return h;
}

// One DOS call with the fault that stops it, what the handler should be told, and what the program
// sees if the handler ignores the error. The other answers give the same outcome for all
// operations, so they need no fields here.
struct Operation {
    const char* name;
    uint8_t code;                  // DI
    uint8_t ah_bits;               // of AH's write and not-a-disk bits
    std::function<int32_t()> run;  // puts the fault on C: and makes the call
    int32_t ignored_result;
    uint16_t ignored_error;  // 0: the call reports success
};

// An ignored open, search or directory change still returns -1, with the error of something not
// found. The ignored create returns 5, the first handle after the five standard devices, and the
// read returns 6, the length of the file, though its buffer holds 16 bytes.
const Operation OPERATIONS[] = {
    {"open", pc::CRITICAL_NOT_READY, 0,
     [] {
         fault(DosFault::NotReady);
         return pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ);
     },
     -1, pc::DOS_ERROR_FILE_NOT_FOUND},
    {"find", pc::CRITICAL_NOT_READY, 0,
     [] {
         fault(DosFault::NotReady);
         pc::DosFindData data{};
         return pc::dos_find_first("*.*", 0, &data);
     },
     -1, pc::DOS_ERROR_NO_MORE_FILES},
    {"change directory", pc::CRITICAL_NOT_READY, 0,
     [] {
         fault(DosFault::NotReady);
         return pc::dos_change_directory("SUB");
     },
     -1, pc::DOS_ERROR_PATH_NOT_FOUND},
    // An ignored create gives a handle whose writes reach nothing.
    {"create", pc::CRITICAL_WRITE_PROTECTED, pc::CRITICAL_AH_WRITE,
     [] {
         fault(DosFault::WriteProtected);
         return pc::dos_create("NEW.BIN", 0);
     },
     5, 0},
    {"delete", pc::CRITICAL_WRITE_PROTECTED, pc::CRITICAL_AH_WRITE,
     [] {
         fault(DosFault::WriteProtected);
         return pc::dos_delete("DATA.BIN");
     },
     0, 0},
    // An ignored read fault reads the rest of the file as zeros.
    {"read", pc::CRITICAL_READ_FAULT, 0,
     [] {
         char buffer[16];
         return pc::dos_read(open_for(pc::DOS_OPEN_READ, DosFault::ReadError), buffer, sizeof buffer);
     },
     6, 0},
    // An ignored write fault counts the bytes as written.
    {"write", pc::CRITICAL_WRITE_FAULT, pc::CRITICAL_AH_WRITE,
     [] { return pc::dos_write(open_for(pc::DOS_OPEN_READ_WRITE, DosFault::WriteError), "xyz", 3); }, 3, 0},
    {"hard error", pc::CRITICAL_GENERAL_FAILURE, pc::CRITICAL_AH_NOT_DISK,
     [] {
         fault(DosFault::HardError);
         return pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ);
     },
     -1, pc::DOS_ERROR_FILE_NOT_FOUND},
};

// The folder is declared before the machine, so it is removed only after the machine is gone.
struct Drive {
    test::TempFolder c;
    std::unique_ptr<test::TestMachine> t;

    explicit Drive(bool with_handler = true) {
        c.write("DATA.BIN", "abcdef");
        c.make_folder("SUB");
        t = std::make_unique<test::TestMachine>(test::drive_c(c));
        // The vector is set once the machine exists, because the handler is installed in that
        // machine's DOS.
        if (with_handler) pc::dos_set_vector(pc::CRITICAL_ERROR_VECTOR, pc::Vector::to(critical_handler));
        calls = 0;
        clear_fault_when_called = false;
    }
    // Ignored creates, deletes and writes report success, so only the host's folder shows that
    // nothing really changed.
    bool untouched() const { return c.read("DATA.BIN") == "abcdef" && !c.exists("NEW.BIN"); }
};

TEST(DosCritical, EveryFaultObeysEveryAnswer) {
    const struct {
        uint8_t al;
        const char* name;
    } answers[] = {{pc::CRITICAL_IGNORE, "ignore"},
                   {pc::CRITICAL_FAIL, "fail"},
                   {pc::CRITICAL_RETURN_TO_PROGRAM, "return to program"},
                   {pc::CRITICAL_ABORT, "abort"}};
    for (const Operation& op : OPERATIONS) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(op.name) + ", " + a.name);
            // A new machine for each pair keeps an earlier fault, open handle or aborted run from
            // reaching the next one.
            Drive drive;
            answer = a.al;
            // Abort ends the program from inside the DOS call, which arrives here as an exception
            // with exit status 0, so there is no result to compare.
            if (a.al == pc::CRITICAL_ABORT) {
                try {
                    op.run();
                    ADD_FAILURE() << "the run went on";
                } catch (const pc::ProgramExit& exit) {
                    EXPECT_EQ(exit.status, 0);
                }
            } else {
                const int32_t result = op.run();
                const bool ignored = a.al == pc::CRITICAL_IGNORE;
                // Ignoring gives the operation's own error, failing gives the critical error code,
                // and returning to the program gives path not found.
                const uint16_t error = ignored                     ? op.ignored_error
                                       : a.al == pc::CRITICAL_FAIL ? pc::DOS_ERROR_FAIL_ON_CRITICAL
                                                                   : pc::DOS_ERROR_PATH_NOT_FOUND;
                EXPECT_EQ(result, ignored ? op.ignored_result : -1);
                // After a call that reports success the error code is not looked at.
                if (error != 0) {
                    EXPECT_EQ(pc::dos_error(), error);
                }
            }
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(seen.di, op.code);
            EXPECT_EQ(seen.al(), 2);  // C:
            // Only these two bits of AH are compared; the others may hold anything.
            EXPECT_EQ(seen.ah() & (pc::CRITICAL_AH_WRITE | pc::CRITICAL_AH_NOT_DISK), op.ah_bits);
            EXPECT_TRUE(drive.untouched());
        }
    }
}

// The first half clears the fault during the handler's only call, so the second access succeeds.
// The second half leaves it in place until the retries run out, and the call then ends as if the
// answer had been to fail.
TEST(DosCritical, RetryRepeatsTheAccessAFewTimesAtMost) {
    Drive drive;
    answer = pc::CRITICAL_RETRY;
    clear_fault_when_called = true;  // the user put the disk in
    fault(DosFault::NotReady);
    EXPECT_GE(pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ), 0);
    EXPECT_EQ(calls, 1);

    clear_fault_when_called = false;
    calls = 0;
    // The handler removed the fault in the first half, so it has to be set again.
    fault(DosFault::NotReady);
    EXPECT_EQ(pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_FAIL_ON_CRITICAL);
    // The first access and each retry after it raise the error once.
    EXPECT_EQ(calls, 1 + pc::DosCritical::MAX_RETRIES);
}

TEST(DosCritical, AnIgnoredReadFaultReadsZeros) {
    Drive drive;
    answer = pc::CRITICAL_IGNORE;
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(pc::dos_read(open_for(pc::DOS_OPEN_READ, DosFault::ReadError), buffer, sizeof buffer), 6);
    // The count and the zeros stop at the file's 6 bytes although 8 were asked for, so the seventh
    // byte keeps its x.
    EXPECT_EQ(std::string(buffer, 7), std::string(6, '\0') + "x");
}

TEST(DosCritical, WithoutAHandlerTheRunEnds) {
    Drive drive(false);
    fault(DosFault::NotReady);
    EXPECT_THROW(static_cast<void>(pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ)), pc::ProgramExit);
}

// Only the drive with the fault raises critical errors, and a fault for writes leaves reads alone.
TEST(DosCritical, FaultsStayOnTheirDriveAndKindOfAccess) {
    Drive drive;
    // Had this fault leaked to C:, the open below would call the handler. The write protection
    // does sit on C:, but neither opening for reading nor reading trips it.
    pc::current_machine().dos().inject_fault('D', DosFault::NotReady);
    fault(DosFault::WriteProtected);
    const int16_t h = pc::dos_open("DATA.BIN", pc::DOS_OPEN_READ);
    char buffer[6];
    EXPECT_EQ(pc::dos_read(h, buffer, sizeof buffer), 6);
    EXPECT_EQ(calls, 0);
}

}  // namespace
