#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/lazy_library.h"
#include "support/child_process.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

std::string ldd_of_the_program() {
    const std::unique_ptr<FILE, int (*)(FILE*)> ldd(::popen("ldd " KORVANTA_BINARY " 2>&1", "r"), ::pclose);
    std::string needed;
    char line[512];
    while (ldd && std::fgets(line, sizeof line, ldd.get())) needed += line;
    return needed;
}

// The window and the sound output are loaded when first opened: the program itself needs none of
// the libraries behind them, so a subcommand that opens neither maps none.
TEST(OutputsLibrary, TheProgramNeedsNoWindowOrSoundOutputLibrary) {
    const std::string needed = ldd_of_the_program();
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    for (const char* library : {"libSDL2", "libpulse", "libX11", "libwayland", "libsystemd", "libgcrypt"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
}

// The catalogue's SQLite, the shell's terminal, ALSA, PNG and the sound file library are opened at
// their first call: the program needs none at its start, and a convert of a plain WAV loads none
// of them while it runs, only the resampler. (The library, the shell, --list-midi, the screenshots
// and the other sound files are run through the program by their own tests.)
TEST(LazyLibraries, AConvertNeitherNeedsNorLoadsTheLibrariesOnlySomePathsUse) {
    const char* const lazy[] = {"libasound", "libvterm", "libsqlite3", "libpng", "libsndfile"};
    const std::string needed = ldd_of_the_program();
    for (const char* library : lazy) EXPECT_EQ(needed.find(library), std::string::npos) << library;

    const test::TempFolder dir;
    ASSERT_TRUE(test::write_sound(dir.str() + "/a.wav", {}, std::vector<float>(4410, 0.25f)));
    test::ChildProcess convert(
        {KORVANTA_BINARY, "convert", "-q", dir.str() + "/a.wav", "-o", dir.str() + "/a.612"},
        {"LD_DEBUG=files"}, "", dir.str() + "/loader.txt");
    ASSERT_EQ(convert.wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(dir.exists("a.612"));
    const std::string loaded = dir.read("loader.txt");
    ASSERT_NE(loaded.find("libsoxr"), std::string::npos) << "the loader told what it loaded:\n" << loaded;
    for (const char* library : lazy) EXPECT_EQ(loaded.find(library), std::string::npos) << library;
}

// A library that is not there is told by its name when a function of it is first wanted, and a
// function a library does not have by both names.
TEST(LazyLibraries, AMissingLibraryOrFunctionIsToldByName) {
    host::LazyLibrary none("libkorvanta-none.so.0");
    try {
        none.function<int()>("korvanta_nothing");
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load libkorvanta-none.so.0"), std::string::npos)
            << e.what();
    }
    try {
        host::png_library.function<int()>("png_korvanta_nothing");
        FAIL() << "found";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "libpng16.so.16: no png_korvanta_nothing in it");
    }
}

}  // namespace
