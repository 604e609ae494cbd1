// Every input is a file for the .SMP import.
#include "files/file_smp.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::FeedPc pc;
    return fuzz_check(test::feed_file(pc, "F.SMP", load_smp_file, data, size));
}
