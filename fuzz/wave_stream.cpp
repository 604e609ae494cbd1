// Every input is what the sampler sends back during a fetch of the wave data.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::FeedPc pc;
    return fuzz_check(test::feed_wave_stream(pc, data, size));
}
