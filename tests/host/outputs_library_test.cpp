#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The window and the sound output are loaded when first opened: the program itself needs none of
// the libraries behind them, so a subcommand that opens neither maps none.
TEST(OutputsLibrary, TheProgramNeedsNoWindowOrSoundOutputLibrary) {
    const std::unique_ptr<FILE, int (*)(FILE*)> ldd(::popen("ldd " KORVANTA_BINARY " 2>&1", "r"), ::pclose);
    ASSERT_TRUE(ldd);
    std::string needed;
    char line[512];
    while (std::fgets(line, sizeof line, ldd.get())) needed += line;
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    for (const char* library : {"libSDL2", "libpulse", "libX11", "libwayland", "libsystemd", "libgcrypt"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
}

}  // namespace
