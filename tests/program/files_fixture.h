// Shared by the sample-file tests: a PC with C: on a fresh temporary folder, current at its root,
// its graphics screen set but left black (so teletype text reads back), the critical-error handler
// and the timer hook in, and the sample store allocated; with small builders for the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/interrupt_hooks.h"
#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/lib/memory.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "support/sample_memory.h"
#include "support/screen_cells.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace files_test {

struct Fixture {
    explicit Fixture(pc::MachineConfig config = {}) : t(test::drive_c(folder, std::move(config))) {
        set_up();
    }
    explicit Fixture(test::RealClock real) : t(real, test::drive_c(folder, {})) { set_up(); }

    void set_up() {
        display_set_mode(&program_state.screen);
        critical_error_install();
        hooks_install();
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        sample_store_clear();
    }

    std::string row(int r) { return host::ScreenReader(t.machine).text(r); }
    // The characters of `count` cells from (r, c), as code page 437 bytes.
    std::string cells(int r, int c, int count) { return test::cells_text(t.machine, r, c, count); }
    bool shows(const std::string& text) { return host::ScreenReader(t.machine).contains(text); }
    // The files in C:'s folder, names as the host has them.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            names.push_back(e.path().filename());
        return names;
    }

    test::TempFolder folder;
    test::TestMachine t;
};

// Deterministic bytes that differ from one seed to the next.
inline std::string pattern(size_t n, uint32_t seed) {
    std::string bytes(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

using test::sample_memory;
using test::sample_memory_set;

// `v` as four bytes from `at`, the lowest first.
inline void put32(std::string& bytes, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

inline uint8_t byte_at(const std::string& s, size_t i) {
    return static_cast<uint8_t>(s.at(i));
}

}  // namespace files_test
