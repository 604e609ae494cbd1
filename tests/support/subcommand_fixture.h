// The subcommands' fixture: the built binary run in a temporary folder of its own, its standard
// output and error kept in files, and sample files of our own to give it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace test {

namespace fs = std::filesystem;

// A sample of our own: header bytes 90h on, reserved bytes zero, a packed store of a pattern.
inline std::string sample_612() {
    std::string file(48448, '\0');
    for (size_t i = 0; i < 32; ++i) file[i] = static_cast<char>(0x90 + i);
    for (size_t i = 64; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + i / 256);
    return file;
}

// A .SMP file of `count` 16-bit points of a ramp, with its 116-byte header and 215-byte trailer.
inline std::string sample_smp(int32_t count) {
    std::string file(116, '\0');
    file.replace(0, 12, "TEST SAMPLES");
    for (int i = 0; i < 4; ++i) file[112 + i] = static_cast<char>(count >> (8 * i));
    for (int32_t i = 0; i < count; ++i) {
        const auto p = static_cast<uint16_t>((i % 2000 - 1000) * 16);
        file += {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8)};
    }
    return file + std::string(215, '\0');
}

class SubcommandRuns : public ::testing::Test {
  protected:
    // Each test runs in a process of its own: the folder is the current directory of its runs.
    void SetUp() override {
        dir_ = make_temp_dir("korvanta-subcommands");
        kept_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(kept_);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string out() const { return read_file(path("out.txt")); }
    std::string err() const { return read_file(path("err.txt")); }

    // korvanta with `args` in the test's folder; its exit status.
    int korvanta(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), KORVANTA_BINARY);
        ChildProcess p(args, env, path("out.txt"), path("err.txt"));
        return p.wait(std::chrono::seconds(60));
    }

    // The files of the folder but the test's own output files.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n != "out.txt" && n != "err.txt" && n != "sim.txt" && n != "sim-err.txt") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    fs::path kept_;
};

}  // namespace test
