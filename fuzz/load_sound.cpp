// Every input is a sound file for the reader of WAV, AIFF, FLAC and the rest.
#include "files/file_sound.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::FeedPc pc;
    return fuzz_check(test::feed_file(pc, "F.WAV", load_sound_file, data, size));
}
