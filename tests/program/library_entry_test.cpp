// The library's entries on a headless PC: a file read by what it holds, the samples handed out,
// and the waveform view drawn whole for the contact sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/subcommand_entry.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

struct LibraryEntries : ::testing::Test {
    explicit LibraryEntries(pc::MachineConfig config = {}) : t(test::drive_c(folder, config)) {}
    test::TempFolder folder;
    test::TestMachine t;
};

// A .612 file whose samples are all `value`.
std::string flat_612(uint16_t value) {
    std::string file(64, '\0');
    for (int k = 0; k < 32256; k += 2)
        file += {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) << 4 | value >> 8),
                 static_cast<char>(value & 0xFF)};
    return file;
}

TEST_F(LibraryEntries, AFileIsReadByWhatItHoldsWhateverItsName) {
    ASSERT_TRUE(subcommand_start(0));
    folder.write("FLAT.DAT", flat_612(0x123));
    const char* format = nullptr;
    ASSERT_EQ(subcommand_read_by_content("C:\\FLAT.DAT", &format), 1) << subcommand_reason();
    EXPECT_STREQ(format, ".612");
    std::vector<uint16_t> values(32256);
    subcommand_samples(values.data());
    EXPECT_EQ(values[0], 0x123);
    EXPECT_EQ(values[32255], 0x123);
    // Its .SYX under a name of no format at all.
    ASSERT_EQ(subcommand_write("C:\\FLAT.SYX"), 1) << subcommand_reason();
    std::filesystem::rename(folder.path() / "FLAT.SYX", folder.path() / "DUMP.BIN");
    ASSERT_EQ(subcommand_read_by_content("C:\\DUMP.BIN", &format), 1) << subcommand_reason();
    EXPECT_STREQ(format, ".SYX");
    folder.write("SHORT.612", std::string(1200, 'x'));
    EXPECT_EQ(subcommand_read_by_content("C:\\SHORT.612", &format), 0);
    EXPECT_STRNE(subcommand_reason(), "");
    subcommand_end();
}

struct BandCase {
    pc::Adapter adapter;
    int16_t top, bottom;  // the band the view draws in
    int middle;           // the zero line
    uint32_t frame_line;  // its colour
};

pc::MachineConfig on(pc::Adapter adapter) {
    pc::MachineConfig config;
    config.adapter = adapter;
    return config;
}

struct WaveformBand : LibraryEntries, ::testing::WithParamInterface<BandCase> {
    WaveformBand() : LibraryEntries(on(GetParam().adapter)) {}
};

// At zoom 1 the whole store spans columns 0 to 638; column 639 keeps the frame line only. Silence:
// the trace runs along the zero line.
TEST_P(WaveformBand, IsTheWholeStoreInTheViewsBand) {
    const BandCase c = GetParam();
    ASSERT_TRUE(subcommand_start(0));
    int16_t top = 0, bottom = 0;
    subcommand_waveform(&top, &bottom);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    const pc::Frame screen = t.machine.render(false);
    EXPECT_EQ(screen.pixels[c.middle * 640 + 638], 0xFFFFFFu);  // a sample point, white
    EXPECT_EQ(screen.pixels[c.middle * 640 + 639], c.frame_line);
    subcommand_end();
}

INSTANTIATE_TEST_SUITE_P(Adapters, WaveformBand,
                         ::testing::Values(BandCase{pc::Adapter::Vga, 56, 323, 189, 0xAA0000},
                                           BandCase{pc::Adapter::Cga, 48, 187, 117, 0xFFFFFF}));

}  // namespace
