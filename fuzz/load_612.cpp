// Every input is a file for the .612 reader.
#include "files/file_612.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::FeedPc pc;
    return fuzz_check(test::feed_file(pc, "F.612", load_612_file, data, size));
}
