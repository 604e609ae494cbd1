// SDL's queue of audio that refuses every sample, for LD_PRELOAD in front of the real library: a
// sound output that opens and then takes nothing, as one out of memory does.
#include <cstdint>

extern "C" int SDL_QueueAudio(uint32_t /*device*/, const void* /*data*/, uint32_t /*len*/) {
    return -1;
}
