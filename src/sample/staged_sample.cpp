/*
 * Works by swapping the global sample_store pointer; commit() copies the bytes back but leaves the
 * pointer on staging until the destructor restores it.
 */
#include "sample/staged_sample.h"

#include <cstring>

#include "frame/program_state.h"

StagedSample::StagedSample() : header(program_state.sample_header), live_store_(sample_store) {
    std::memset(sample_staging, 0, SAMPLE_STORE_BYTES);
    sample_store = sample_staging;
}

StagedSample::~StagedSample() {
    sample_store = live_store_;
}

void StagedSample::commit() {
    std::memcpy(live_store_, sample_staging, SAMPLE_STORE_BYTES);
    program_state.sample_header = header;
}
