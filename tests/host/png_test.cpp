#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/png.h"
#include "support/temp_folder.h"

namespace {

const pc::Frame TWO_PIXELS{2, 1, {0xFF0000, 0x0000FF}};

// A screenshot under a name that is taken is refused: the file there, or the file a link there
// points at, is left as it was.
TEST(Png, AFreshPictureIsNeverWrittenOverAFileOrThroughALink) {
    test::TempFolder folder;
    folder.write("taken.png", "mine");
    folder.write("target.txt", "kept");
    std::filesystem::create_symlink(folder.path() / "target.txt", folder.path() / "link.png");
    std::string error;
    EXPECT_FALSE(host::write_png(folder.str() + "/taken.png", TWO_PIXELS, error, true));
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    EXPECT_FALSE(host::write_png(folder.str() + "/link.png", TWO_PIXELS, error, true));
    EXPECT_EQ(folder.read("taken.png"), "mine");
    EXPECT_EQ(folder.read("target.txt"), "kept");

    ASSERT_TRUE(host::write_png(folder.str() + "/new.png", TWO_PIXELS, error, true)) << error;
    const std::optional<pc::Frame> back = host::read_png(folder.str() + "/new.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 2);
    EXPECT_EQ(back->pixels, TWO_PIXELS.pixels);
}

}  // namespace
