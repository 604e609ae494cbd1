// Every input is a file for the .SYX reader.
#include "files/file_syx.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::FeedPc pc;
    return fuzz_check(test::feed_file(pc, "F.SYX", load_syx_file, data, size));
}
