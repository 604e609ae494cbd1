// The program's entries for the subcommands on a headless PC: failures come back as one line and
// never wait for a key, and a send cut short still closes its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/subcommand_entry.h"
#include "pc/dos.h"
#include "pc/mpu401.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// The other end of the cable: takes every byte and never answers.
class RecordingLink final : public pc::MidiLink {
  public:
    void send(uint8_t byte, pc::Nanoseconds) override { bytes.push_back(byte); }
    void receive(std::vector<uint8_t>&, pc::Nanoseconds) override {}
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override { return UINT64_MAX; }
    std::vector<uint8_t> bytes;
};

struct Entries : ::testing::Test {
    explicit Entries(pc::MachineConfig config = {}) : t(test::drive_c(folder, config)) {
        t.machine.set_midi_link(&link);
    }
    ~Entries() override { t.machine.set_midi_link(nullptr); }
    test::TempFolder folder;
    test::TestMachine t;
    RecordingLink link;
};

pc::MachineConfig stuck_card() {
    pc::MachineConfig config;
    config.mpu_busy_stuck = true;
    return config;
}

struct StuckCard : Entries {
    StuckCard() : Entries(stuck_card()) {}
};

// No one is there to press a key: the send error window becomes its text, and the step returns.
TEST_F(StuckCard, ACardThatNeverTakesAByteFailsTheSendWithTheWindowsText) {
    ASSERT_TRUE(subcommand_start(0));
    EXPECT_EQ(subcommand_send(), 0);
    EXPECT_STREQ(subcommand_reason(), "Error sending data to S612! MPU hung or MIDI data corruption.");
    EXPECT_TRUE(t.input.done());
    subcommand_end();
}

TEST_F(Entries, ACriticalErrorOnASaveIsItsTextAndNoFileIsLeft) {
    ASSERT_TRUE(subcommand_start(0));
    t.machine.dos().inject_fault('C', pc::DosFault::WriteProtected);
    EXPECT_EQ(subcommand_write("C:\\OUT.612"), 0);
    EXPECT_STREQ(subcommand_reason(), "Disk is write-protected");
    t.machine.dos().inject_fault('C', pc::DosFault::None);
    EXPECT_EQ(subcommand_read("C:\\NONE.612"), 0);
    EXPECT_STREQ(subcommand_reason(), "File not found.");
    EXPECT_EQ(subcommand_write("C:\\OUT.612"), 1);
    EXPECT_STREQ(subcommand_reason(), "");
    subcommand_end();
    EXPECT_TRUE(folder.exists("OUT.612"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// A sound file is found as every open finds a file: a drive that is not ready is its critical error,
// told as it is for the program's own formats, and a folder is no file.
TEST_F(Entries, ASoundFileOnADriveThatIsNotReadyIsItsCriticalError) {
    folder.write("X.WAV", "RIFF");
    std::filesystem::create_directory(folder.path() / "D.WAV");
    ASSERT_TRUE(subcommand_start(0));
    t.machine.dos().inject_fault('C', pc::DosFault::NotReady);
    EXPECT_EQ(subcommand_read("C:\\X.WAV"), 0);
    EXPECT_STREQ(subcommand_reason(), "Drive not ready");
    t.machine.dos().inject_fault('C', pc::DosFault::None);
    EXPECT_EQ(subcommand_read("C:\\D.WAV"), 0);
    EXPECT_STREQ(subcommand_reason(), "file not found");
    subcommand_end();
}

// Closed two seconds into the paced wave dump (Ctrl-C, the window's close): the S612 gets the end
// of the message, and the card is back out of UART mode.
TEST_F(Entries, ASendCutShortEndsItsMessageAndResetsTheCard) {
    ASSERT_TRUE(subcommand_start(0));
    t.input.at_ms(t.now_ms() + 2000, [](pc::Machine& m) { m.request_close(); });
    EXPECT_THROW(subcommand_send(), pc::CloseRequest);
    ASSERT_GT(link.bytes.size(), 1000u);
    EXPECT_LT(link.bytes.size(), 64590u);
    EXPECT_EQ(link.bytes.back(), 0xF7);
    EXPECT_EQ(std::count(link.bytes.begin(), link.bytes.end(), 0xF7), 2)
        << "the settings dump's and the wave's";
    EXPECT_FALSE(t.machine.mpu401()->uart_mode());
    subcommand_end();
}

// A whole send takes its wire time: the card leaves UART mode at the end, and the acknowledge a card
// in UART mode never gives is not waited for (the screens wait its 19 ticks out, about a second).
TEST_F(Entries, ASendEndsWithTheLastByteOnTheWireAndTheCardReset) {
    ASSERT_TRUE(subcommand_start(0));
    const uint64_t start_ms = t.now_ms();
    ASSERT_EQ(subcommand_send(), 1) << subcommand_reason();
    const uint64_t wire_ms = 64590 * 320 / 1000;
    EXPECT_EQ(link.bytes.size(), 64590u);
    EXPECT_LT(t.now_ms() - start_ms, wire_ms + 300);
    EXPECT_FALSE(t.machine.mpu401()->uart_mode());
    subcommand_end();
}

}  // namespace
