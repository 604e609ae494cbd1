// Every input is a file for the plainest WAV's reader: what it takes, libsndfile must read alike.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/plain_wav_alike.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = test::make_temp_dir("korvanta-fuzz") + "/F.WAV";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string differs = test::plain_reader_differs(path, 7);
    if (!differs.empty()) {
        std::fprintf(stderr, "broken promise: %s\n", differs.c_str());
        std::abort();
    }
    return 0;
}
