// A sample built beside the one in memory, for a load or a fetch: while it lives, sample_store
// points at the zero-filled staging store and `header` starts as a copy of the header in memory.
// commit() makes them the sample in memory; however it ends without one (a failure, an exception,
// the window closed inside a wait), the store and the header in memory are as they were.
#pragma once

#include <cstdint>

#include "sample/sample_store.h"

class StagedSample {
  public:
    StagedSample();
    ~StagedSample();
    StagedSample(const StagedSample&) = delete;
    StagedSample& operator=(const StagedSample&) = delete;

    void commit();

    SampleHeader header;

  private:
    uint8_t* const live_store_;
};
