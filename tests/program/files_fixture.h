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
#include "host/screen_reader.h"
#include "pc/lib/memory.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace files_test {

inline pc::MachineConfig on_folder(const test::TempFolder& folder, pc::MachineConfig config) {
    config.drives.insert(config.drives.begin(), {'C', folder.str()});
    config.host_cwd = folder.str();
    return config;
}

inline std::string cells_of(const host::ScreenReader& screen, int r, int c, int count) {
    std::string text;
    for (int i = c; i < c + count; ++i) text += static_cast<char>(screen.cell(r, i).ch);
    return text;
}

struct Fixture {
    explicit Fixture(pc::MachineConfig config = {}) : t(on_folder(folder, std::move(config))) {
        display_set_mode(&program_state.screen);
        critical_error_install();
        hooks_install();
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        sample_store_clear();
    }

    std::string row(int r) { return host::ScreenReader(t.machine).text(r); }
    // The characters of `count` cells from (r, c), as code page 437 bytes.
    std::string cells(int r, int c, int count) {
        return cells_of(host::ScreenReader(t.machine), r, c, count);
    }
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

// The sample in memory: its header, then its packed store.
inline std::string sample_memory() {
    return std::string(reinterpret_cast<const char*>(program_state.sample_header.bytes),
                       SAMPLE_HEADER_BYTES) +
           std::string(reinterpret_cast<const char*>(sample_store), SAMPLE_STORE_BYTES);
}

inline void sample_memory_set(const std::string& memory) {
    memory.copy(reinterpret_cast<char*>(program_state.sample_header.bytes), SAMPLE_HEADER_BYTES);
    memory.copy(reinterpret_cast<char*>(sample_store), SAMPLE_STORE_BYTES, SAMPLE_HEADER_BYTES);
}

inline uint8_t byte_at(const std::string& s, size_t i) {
    return static_cast<uint8_t>(s.at(i));
}

}  // namespace files_test
