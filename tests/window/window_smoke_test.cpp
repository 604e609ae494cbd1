#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/png.h"
#include "host/script/screen_reader.h"
#include "pc/fonts.h"
#include "pc/machine.h"
#include "sample/sample_store.h"
#include "support/child_process.h"
#include "support/sound_files.h"
#include "support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

struct Adapter {
    const char* name;
    int height;       // of the screenshot, in pixels
    // Selects the ROM font to match against and is also the byte size of one glyph. Both pairings
    // give 25 text rows: 350 / 14 and 200 / 8.
    int cell_height;  // of its font
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Adapter.
void PrintTo(const Adapter& adapter, std::ostream* out) {
    *out << adapter.name;
}

class Window : public ::testing::TestWithParam<Adapter> {};

TEST_P(Window, ShowsTheTitleAndTakesAKeyFromTheXServer) {
    const Adapter adapter = GetParam();
    if (!test::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const std::string dir = test::make_temp_dir("korvanta-window");
    const std::string title_png = dir + "/title.png";
    std::ofstream(dir + "/script.txt") << "waittext Korvanta, V 2.00 30000\n"
                                          "screenshot "
                                       << title_png
                                       << "\n"
                                          "waitgone Korvanta, V 2.00 30000\n"
                                          "dump "
                                       << dir << "/after.txt\nwait 60000\n";
    const std::vector<std::string> env = display.environment();
    test::ChildProcess korvanta({KORVANTA_BINARY, "--adapter", adapter.name, "--script", dir + "/script.txt"},
                                env, dir + "/out.txt", dir + "/err.txt");
    ASSERT_TRUE(test::wait_for_file(title_png, 30s)) << test::read_file(dir + "/err.txt");
    // The title drops keys that come before it waits for one, as a quick hand's would; press again.
    // The script then waits, so that a press that comes late still finds the window there.
    bool removed = false;
    for (int attempt = 0; attempt < 20 && !removed; ++attempt) {
        EXPECT_EQ(test::focus_and_key(display, "Korvanta", "space"), 0);
        removed = test::wait_for_file(dir + "/after.txt", 1s);
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(test::close_window(display, "Korvanta"));
    EXPECT_EQ(korvanta.wait(30s), 0) << test::read_file(dir + "/err.txt");

    const std::optional<pc::Frame> picture = host::read_png(title_png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, adapter.height);
    pc::Machine machine({});
    const uint8_t* font =
        adapter.cell_height == 14 ? machine.fonts().glyphs_8x14() : machine.fonts().glyphs_8x8();
    const host::ScreenReader reader(*picture, {font, font + 0x80 * adapter.cell_height, adapter.cell_height});
    EXPECT_TRUE(reader.contains("Korvanta, V 2.00"));
    EXPECT_EQ(test::read_file(dir + "/after.txt").find("Korvanta, V 2.00"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The high-resolution colour mode, its 64 KiB fallback, and the two-colour CGA mode.
INSTANTIATE_TEST_SUITE_P(Adapters, Window,
                         ::testing::Values(Adapter{"vga", 350, 14}, Adapter{"ega64", 200, 8},
                                           Adapter{"cga", 200, 8}),
                         [](const ::testing::TestParamInfo<Adapter>& adapter) {
                             // Becomes the test name's suffix, so adapter names must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(adapter.param.name);
                         });

}  // namespace

namespace {

// What the sound output played from its first sound on: SDL's device thread plays silence while the
// device is still paused, which a busy machine lets it do before the sample is queued.
std::string audible(const std::string& played) {
    size_t start = 0;
    while (start + 1 < played.size() && played[start] == 0 && played[start + 1] == 0) start += 2;
    return played.substr(start);
}

// A file dropped on the window goes the way of the window's own drop events, and F12 plays the
// sample in memory: through SDL's disk driver, the bytes it would play are those of the store.
TEST(WindowSound, ADroppedFileIsLoadedAndF12PlaysIt) {
    if (!test::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    // An 8.3 name of its own in the busy temporary folder: the program reaches the dropped file by
    // its DOS path, and the ~N alias of a long name there moves while other tests come and go.
    const std::string dir = test::make_temp_dir("kv");
    // On 12-bit steps at the S612's rate: read exactly, no resampling, no dither.
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 1};
    std::vector<int16_t> frames(SAMPLE_COUNT);
    std::string expected;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto v = static_cast<int16_t>((static_cast<int>(i * 7 % 4096) - 2048) * 16);
        frames[i] = v;
        expected += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    }
    ASSERT_TRUE(test::write_sound(dir + "/IN.WAV", shape, frames));
    std::ofstream(dir + "/script.txt") << "waittext Korvanta, V 2.00 30000\nkey enter\ndrop " << dir
                                       << "/IN.WAV\nwait 2000\ndump " << dir << "/loaded.txt\n"
                                       << "wait 60000\n";
    const std::string played = dir + "/played.raw";
    const std::vector<std::string> env = {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=disk",
                                          "SDL_DISKAUDIOFILE=" + played, "SDL_DISKAUDIODELAY=1",
                                          "ASAN_OPTIONS=detect_leaks=0"};
    test::ChildProcess korvanta({KORVANTA_BINARY, "--script", dir + "/script.txt", "-N"}, env,
                                dir + "/out.txt", dir + "/err.txt");
    ASSERT_TRUE(test::wait_for_file(dir + "/loaded.txt", 30s)) << test::read_file(dir + "/err.txt");
    EXPECT_FALSE(std::filesystem::exists(played));
    EXPECT_EQ(test::focus_and_key(display, "Korvanta", "F12"), 0);
    for (int i = 0; i < 100 && audible(test::read_file(played)).size() < expected.size(); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(test::focus_and_key(display, "Korvanta", "ctrl+q"), 0);
    EXPECT_EQ(korvanta.wait(30s), 0) << test::read_file(dir + "/err.txt");
    const std::string bytes = audible(test::read_file(played));
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_TRUE(bytes.compare(0, expected.size(), expected) == 0) << dir;
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
