// Feeds arbitrary bytes to the sample readers and to the wave-data fetch, and says whether the
// program kept its promises: a refused input leaves the sample in memory as it was, and no input
// leaves far memory or an open file behind. Shared by the fuzzing harnesses and by the test that
// replays their corpora, so it needs nothing beyond the program, the emulated PC and the host's
// sound file codecs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/sound/sound_codecs.h"
#include "pc/machine.h"
#include "support/temp_folder.h"

namespace test {

enum class FeedResult { Loaded, Refused, ChangedOnRefusal, KeptMemory, KeptFile };

const char* feed_result_text(FeedResult r);

// A PC on a virtual clock with C: on a fresh temporary folder (removed at the end), its graphics
// screen set, the program's interrupt hooks in, the sample store allocated and the host's sound file
// codecs behind its sound file service; bound as current.
class FeedPc {
  public:
    FeedPc();

    pc::Machine& machine() { return machine_; }

  private:
    TempFolder folder_;
    host::SoundCodecs codecs_;
    pc::Machine machine_;
    pc::MachineBinding binding_;

    friend FeedResult feed_file(FeedPc&, const char*, uint8_t (*)(const char*), const uint8_t*, size_t);
};

// Writes the bytes as the file `name` on C: and reads it with `load`.
FeedResult feed_file(FeedPc& pc, const char* name, uint8_t (*load)(const char* path), const uint8_t* data,
                     size_t size);
// Runs a whole fetch of the wave data against a sampler that answers each request with the next
// bytes of `data` up to and including an F7.
FeedResult feed_wave_stream(FeedPc& pc, const uint8_t* data, size_t size);

}  // namespace test
