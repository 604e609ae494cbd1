// The sample in memory as one run of bytes: its header, then its packed store.
#pragma once

#include <string>

#include "frame/program_state.h"
#include "sample/sample_store.h"

namespace test {

inline std::string sample_memory() {
    return std::string(reinterpret_cast<const char*>(program_state.sample_header.bytes),
                       SAMPLE_HEADER_BYTES) +
           std::string(reinterpret_cast<const char*>(sample_store), SAMPLE_STORE_BYTES);
}

inline void sample_memory_set(const std::string& memory) {
    memory.copy(reinterpret_cast<char*>(program_state.sample_header.bytes), SAMPLE_HEADER_BYTES);
    memory.copy(reinterpret_cast<char*>(sample_store), SAMPLE_STORE_BYTES, SAMPLE_HEADER_BYTES);
}

}  // namespace test
