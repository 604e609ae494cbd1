/*
 * Checks the pure arithmetic that places a 640 x 350 picture in a window, the file that keeps the
 * window's state between runs, and the title and screenshot names. The layout tests run tables of
 * sizes through one function each, or feed the box from letterbox into pixel_under and compare
 * with an independent formula. The memory test writes a record, reads it back, then overwrites the
 * same file with damaged text. None of the tests opens a window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/window/window_layout.h"
#include "host/window/window_memory.h"
#include "host/window/window_title.h"
#include "support/child_process.h"

namespace {

// The first size is the largest whole multiple of 640 x 480 inside the work area.
TEST(WindowLayout, TheFirstSizeIsTheLargestWholeMultipleThatFits) {
    // The smaller axis decides. In 1920 x 1016 three times the width fits, but three times the
    // height is 1440, so the factor stays 2 and gives 1280 x 960.
    const struct {
        int work_w, work_h, w, h;
    } cases[] = {
        {1920, 1016, 1280, 960},  // a 1080-line screen less the frame's room
        {2560, 1376, 1280, 960}, {3840, 2096, 2560, 1920}, {1024, 704, 640, 480},
        {800, 536, 640, 480},    {600, 400, 640, 480},  // below the smallest: the smallest
    };
    for (const auto& c : cases) {
        const host::Box b = host::starting_size(c.work_w, c.work_h);
        EXPECT_EQ(b.w, c.w) << c.work_w << "x" << c.work_h;
        EXPECT_EQ(b.h, c.h) << c.work_w << "x" << c.work_h;
    }
}

// Sharp scaling's step is the next whole multiple at or above the shown size on each axis.
TEST(WindowLayout, TheSharpStepIsTheNextWholeMultipleOnEachAxis) {
    // Each axis rounds up on its own, since 350 lines are stretched to a 4:3 picture. For 960 x
    // 720, 960 / 640 = 1.5 gives 2 and 720 / 350 = 2.06 gives 3; an exact multiple, as 1280 / 640,
    // is not raised.
    const struct {
        int shown_w, shown_h, x, y;
    } cases[] = {
        {960, 720, 2, 3}, {1280, 960, 2, 3}, {1440, 1080, 3, 4}, {640, 350, 1, 1}, {640, 480, 1, 2},
    };
    for (const auto& c : cases) {
        const host::Multiple m = host::sharp_multiple(640, 350, c.shown_w, c.shown_h);
        EXPECT_EQ(m.x, c.x) << c.shown_w << "x" << c.shown_h;
        EXPECT_EQ(m.y, c.y) << c.shown_w << "x" << c.shown_h;
    }
}

// A press lands on the pixel drawn under it: the point's centre is mapped, so at uneven sizes the
// pixel at x = 25 is 25, not 24; outside the picture (the bars) there is none.
TEST(WindowLayout, APointMapsToThePixelDrawnUnderItsCentre) {
    const struct {
        int window_w, window_h;
    } sizes[] = {{641, 481}, {1333, 777}, {1280, 960}, {960, 720}, {1600, 800}};
    for (const auto& size : sizes) {
        const host::Box shown = host::letterbox(size.window_w, size.window_h);
        for (const int px : {0, 24, 25, 26, 320, 639}) {
            // The window points whose centres x + 1/2 lie inside the drawn pixel px: from
            // px w / 640 - 1/2 up to (px + 1) w / 640 - 1/2.
            const auto first_at = [&](int p) { return std::max(0, (2 * p * shown.w - 640 + 1279) / 1280); };
            // Adding 1279 before dividing by 1280 rounds the bound up in whole numbers. With a
            // picture 960 wide, pixel 25 starts at 48639 / 1280 = 37 and pixel 26 at 50559 / 1280
            // = 39, so points 37 and 38 belong to 25. Mapping the left edge of point 37 instead of
            // its centre would give 24. For pixel 639 the end is the picture's right edge.
            const int first = shown.x + first_at(px), after = shown.x + first_at(px + 1);
            // Without this an empty range would let the loop below pass with nothing checked. It
            // holds because these pictures are at least 640 wide.
            ASSERT_LT(first, after);
            for (int x = first; x < after; ++x) {
                const std::optional<host::Pixel> p = host::pixel_under(x, shown.y, shown, 640, 350);
                ASSERT_TRUE(p);
                EXPECT_EQ(p->x, px) << size.window_w << "x" << size.window_h << " at " << x;
            }
        }
    }
    const host::Box wide = host::letterbox(1600, 800);
    // An 800-high picture is about 1066 wide at 4:3, which leaves a bar of about 267 on each side.
    // Point 267 is therefore the first one inside the picture.
    EXPECT_EQ(wide.x, 267);
    EXPECT_FALSE(host::pixel_under(20, 100, wide, 640, 350)) << "a bar is not the screen";
    EXPECT_FALSE(host::pixel_under(1599, 100, wide, 640, 350));
    EXPECT_TRUE(host::pixel_under(267, 100, wide, 640, 350));
}

// One file serves the whole test, so the order counts: the good record is checked before the file
// is overwritten with bad ones.
TEST(WindowMemory, IsWrittenWholeAndReadBackAndABadFileIsNone) {
    const std::string dir = test::make_temp_dir("korvanta-window-memory");
    // The inner folder does not exist yet, so remember_window has to make it. The negative y and
    // the scaling other than Sharp show that neither a sign nor a choice is lost.
    const std::string path = dir + "/korvanta/window";
    const host::WindowMemory m{12, -40, 1000, 750, true, host::Scaling::Nearest};
    ASSERT_TRUE(host::remember_window(path, m));
    const std::optional<host::WindowMemory> back = host::recall_window(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 12);
    EXPECT_EQ(back->y, -40);
    EXPECT_EQ(back->width, 1000);
    EXPECT_EQ(back->height, 750);
    EXPECT_TRUE(back->fullscreen);
    EXPECT_EQ(back->scaling, host::Scaling::Nearest);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "/korvanta")) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left beside it";
    // A record without a usable size counts as none: empty, unknown text, zero sizes, and a width
    // too large for 32 bits beside a height that is no number.
    for (const char* bad : {"", "garbage\n", "width 0\nheight 0\n", "width 99999999999\nheight x\n"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read.
        std::ofstream(path) << bad;
        EXPECT_FALSE(host::recall_window(path)) << bad;
    }
    std::ofstream(path) << "width 800\nheight 600\nscale sideways\nmystery 3\n";
    const std::optional<host::WindowMemory> partly = host::recall_window(path);
    ASSERT_TRUE(partly) << "a bad line is passed over";
    EXPECT_EQ(partly->width, 800);
    // The unknown scaling word leaves the default, while the valid size beside it is kept.
    EXPECT_EQ(partly->scaling, host::Scaling::Sharp);
    EXPECT_FALSE(host::recall_window(dir + "/none"));
    std::filesystem::remove_all(dir);
}

bool none_taken(const std::string&) {
    return false;
}
// Stands in for a folder that already holds the plain name and the one numbered 2, so the search
// has to go on to 3.
bool first_two_taken(const std::string& name) {
    return name == "korvanta-20270102-030405.png" || name == "korvanta-20270102-030405-2.png";
}

TEST(WindowTitle, NamesTheSampleThePlayingAndANoticeAndScreenshotsTakeFreeNames) {
    EXPECT_EQ(host::window_title("", false, ""), "Korvanta");
    EXPECT_EQ(host::window_title("PIANO.612", false, ""), "Korvanta - PIANO.612");
    EXPECT_EQ(host::window_title("PIANO.612", true, ""), "Korvanta - PIANO.612 - playing");
    EXPECT_EQ(host::window_title("", false, "saved x.png"), "Korvanta - saved x.png");
    // The expected names are in UTC, so the zone is fixed before any name is made. The setting
    // stays in force for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1798859045;  // 2027-01-02 03:04:05 UTC
    EXPECT_EQ(host::screenshot_name(when, none_taken), "korvanta-20270102-030405.png");
    EXPECT_EQ(host::screenshot_name(when, first_two_taken), "korvanta-20270102-030405-3.png");
}

}  // namespace
