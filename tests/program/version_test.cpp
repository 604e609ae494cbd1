// The version is written once, in the build; the title screen's own text must agree with it.
#include <gtest/gtest.h>

#include <string>

#include "data/windows.h"
#include "korvanta_version.h"
#include "screen/windows.h"

namespace {

std::string title_row(int row) {
    std::string text;
    for (int c = 0; c < title_window.width; ++c)
        text += static_cast<char>(title_window.cells[(row * title_window.width + c) * 2]);
    return text;
}

TEST(Version, TheTitleNamesTheVersionOfTheBuild) {
    EXPECT_STREQ(KORVANTA_VERSION, "2.00");
    EXPECT_NE(title_row(1).find(std::string("Korvanta, V ") + KORVANTA_VERSION), std::string::npos)
        << title_row(1);
}

}  // namespace
