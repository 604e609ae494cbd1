/*
 * Runs the whole program on a simulated PC and checks what it shows, how it ends and what it
 * leaves behind. Keys, checks and the closing of the window are queued by machine time before
 * run_program is called, because that call returns only when the program has ended. Checks made
 * while it runs therefore sit in the queued functions, and input.done() afterwards shows that they
 * were reached. For the state left behind, facts() is taken before and after the run and the two
 * are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/entry.h"
#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/lib/bios.h"
#include "pc/lib/dos.h"
#include "pc/mouse_driver.h"
#include "program/config_with.h"
#include "sample/sample_store.h"
#include "support/screen_cells.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// Scan code 1Ch in the high byte, the character 0Dh in the low byte, as the BIOS keyboard delivers
// it.
constexpr uint16_t ENTER = 0x1C0D;

// The host folders of C:, D: and E:.
struct DriveFolders : test::TempFolder {
    DriveFolders() {
        // E:\SAMPLES has to exist as well: the test of an unreadable drive must fail on the drive,
        // not on a missing directory.
        for (const char* d : {"c/WORK", "d/SAMPLES", "e/SAMPLES"}) make_folder(d);
    }
};

// C:, D: and E: on temporary folders, the program started in C:\WORK, S612 naming D:\SAMPLES.
pc::MachineConfig two_drives(const DriveFolders& folder, pc::MachineConfig config = {}) {
    config.drives = {{'C', (folder.path() / "c").string()},
                     {'D', (folder.path() / "d").string()},
                     {'E', (folder.path() / "e").string()}};
    // The program starts on C:, so being on D: later shows that S612 was followed.
    config.host_cwd = (folder.path() / "c" / "WORK").string();
    config.environment = {"S612=D:\\SAMPLES"};
    return config;
}

// What start-up changes on the machine and shutdown must give back.
struct MachineFacts {
    // facts() fills this struct by position, so a new field needs its value at the same place
    // there; the order is 1Bh, 1Ch, 23h, 1Fh.
    pc::Vector ctrl_break, timer, ctrl_c, high_font;
    pc::MouseHandler mouse_handler;
    uint16_t cursor_shape;
    uint8_t video_mode;
    // Counted from 0 for A:, so C: is 2 and D: is 3.
    uint8_t drive;
    std::string directory;
    uint32_t free_paragraphs;
    // The defaulted comparison takes in a new field by itself; PrintTo has to be extended by hand.
    bool operator==(const MachineFacts&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it when a comparison fails. Of a
// vector only the kind is printed, so two unequal facts can look alike here.
void PrintTo(const MachineFacts& f, std::ostream* os) {
    *os << "{vectors 1B/1C/23/1F kinds " << int(f.ctrl_break.kind) << int(f.timer.kind) << int(f.ctrl_c.kind)
        << int(f.high_font.kind) << ", mouse handler " << (f.mouse_handler.handler != nullptr) << " mask "
        << f.mouse_handler.mask << ", cursor " << std::hex << f.cursor_shape << ", mode " << int(f.video_mode)
        << std::dec << ", drive " << int(f.drive) << " \\" << f.directory << ", free " << f.free_paragraphs
        << "}";
}

MachineFacts facts(pc::Machine& m) {
    return {m.vectors().get(0x1B),
            m.vectors().get(0x1C),
            m.vectors().get(0x23),
            m.vectors().get(0x1F),
            m.mouse().handler(),
            m.bios_data().word(pc::bda::CURSOR_SHAPE),
            m.bios_video().mode(),
            m.dos().drives().current(),
            m.dos().drives().directory(m.dos().drives().current()),
            m.dos().memory().free_paragraphs()};
}

int run_program(std::initializer_list<const char*> args = {}) {
    std::vector<std::string> storage{"KORVANTA"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of storage, so it must be complete before this loop: a
    // later insertion could move the strings. The null added below ends argv and is not counted in
    // argc.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return korvanta_main(static_cast<int>(storage.size()), argv.data());
}

void press_at(test::TestMachine& t, uint64_t ms, uint16_t key = ENTER) {
    t.input.at_ms(ms, [key](pc::Machine& m) { m.keyboard().press(key); });
}

void close_at(test::TestMachine& t, uint64_t ms) {
    t.input.at_ms(ms, [](pc::Machine& m) { m.request_close(); });
}

struct CloseCase {
    const char* when;
    bool mouse;
    int keys;  // keys pressed before the close: the warning (without a mouse), then the title
    pc::Adapter adapter = pc::Adapter::Vga;
    uint8_t mode = 0x10;
};

TEST(Run, ClosingTheWindowEndsThroughTheShutdownWhereverTheProgramIs) {
    const CloseCase cases[] = {
        {"at the main loop", true, 1},
        {"at the main loop without a mouse", false, 2},
        {"while the title is shown", true, 0},
        {"while the no-mouse warning is shown", false, 0},
        // The CGA mode points the font vector 1Fh at the program's own glyphs.
        {"at the main loop on a CGA", true, 1, pc::Adapter::Cga, 0x06},
    };
    for (const CloseCase& c : cases) {
        DriveFolders folder;
        test::TestMachine t{two_drives(folder, config_with([&](auto& m) {
                                           m.mouse = c.mouse;
                                           m.adapter = c.adapter;
                                       }))};
        // Set before the facts are taken, so the same shape has to be in place again after the
        // run, whatever the program did to the cursor.
        t.machine.bios_data().set_word(pc::bda::CURSOR_SHAPE, 0x0A0C);
        const MachineFacts before = facts(t.machine);
        // Keys come at 500 ms steps and the close one step after the last: with two keys at 500
        // and 1000 ms, the state is checked at 1400 and the window closed at 1500. With no keys
        // the close at 500 ms meets the first dialog still open.
        for (int k = 0; k < c.keys; ++k) press_at(t, 500 * (k + 1));
        const uint64_t close_ms = 500 * (c.keys + 1);
        t.input.at_ms(close_ms - 100, [&](pc::Machine& m) {
            // Running: in graphics, hooked, in the directory that S612 names.
            EXPECT_EQ(m.bios_video().mode(), c.mode) << c.when;
            // A changed timer vector is the sign that start-up has hooked the machine; without it
            // the comparison at the end would prove nothing.
            EXPECT_NE(facts(m).timer, before.timer) << c.when;
            EXPECT_EQ(m.dos().drives().current(), 3) << c.when;
            EXPECT_EQ(m.dos().drives().directory(3), "SAMPLES") << c.when;
            EXPECT_NE(sample_store, nullptr) << c.when;
        });
        close_at(t, close_ms);
        EXPECT_EQ(run_program(), 0) << c.when;
        EXPECT_TRUE(t.input.done()) << c.when;
        MachineFacts after = facts(t.machine);
        EXPECT_EQ(sample_store, nullptr) << c.when;
        if (c.keys > 0) {
            // One hide deep, as the mouse driver stands after a reset: the program's shows and
            // hides balance when it is closed at the main loop.
            EXPECT_EQ(t.machine.mouse().show_count(), -1) << c.when;
        } else {
            // A close inside a dialog leaves the dialog's hide unmatched and its saved area
            // allocated: DOS takes back a program's memory when it ends.
            after.free_paragraphs = before.free_paragraphs;
        }
        EXPECT_EQ(after, before) << c.when;
    }
}

TEST(Run, ShowsTheNoMouseWarningThenTheTitle) {
    test::TestMachine t{config_with([](auto& c) { c.mouse = false; })};
    t.input.at_ms(500, [](pc::Machine& m) {
        const host::ScreenReader screen(m);
        // The text is 39 cells wide from column 20, so it ends in column 58; the two cells checked
        // next are opposite corners of the box around it, rows 9 to 13.
        EXPECT_EQ(test::cells_text(screen, 11, 20, 39), "   WARNING - Mouse driver not found!   ");
        EXPECT_EQ(screen.cell(9, 20).bg, 4);
        EXPECT_EQ(screen.cell(13, 58).bg, 4);
        // The title must not be there yet: it waits until the warning is answered.
        EXPECT_FALSE(screen.contains("Korvanta"));
        m.keyboard().press(ENTER);
    });
    t.input.at_ms(1000, [](pc::Machine& m) {
        const host::ScreenReader screen(m);
        EXPECT_FALSE(screen.contains("WARNING"));
        EXPECT_EQ(test::cells_text(screen, 7, 44, 16), "Korvanta, V 2.00");
        EXPECT_EQ(screen.cell(7, 44), (host::Cell{'K', false, 7, 1}));
        // In the PC's character set B2h is a dense shade, DDh a left half block and DEh a right
        // half block.
        EXPECT_EQ(screen.cell(7, 2).ch, 0xB2);
        EXPECT_EQ(screen.cell(7, 5).ch, 0xDD);
        EXPECT_EQ(screen.cell(14, 33).ch, 0xDE);
        m.keyboard().press(ENTER);
    });
    t.input.at_ms(1500, [](pc::Machine& m) {
        EXPECT_FALSE(host::ScreenReader(m).contains("Korvanta"));
        m.request_close();
    });
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(t.input.done());
}

struct EarlyEndCase {
    pc::MachineConfig config;
    const char* message;
    uint8_t video_mode;  // as it is left
};

TEST(Run, EarlyEndsPrintTheirMessageAndLeaveEverythingUnhooked) {
    const EarlyEndCase cases[] = {
        {config_with([](auto& c) { c.adapter = pc::Adapter::Mda; }),
         "\nProgram requires a CGA or better graphics monitor.\n", 0x07},
        // The display stays in graphics: nothing else was set up yet.
        {config_with([](auto& c) { c.far_memory = 40000; }), "\nNot enough memory.", 0x10},
    };
    // The table is const, so the setting for the console goes into a copy.
    for (const EarlyEndCase& c : cases) {
        pc::MachineConfig config = c.config;
        config.echo_stdout = true;
        test::TestMachine t{config};
        const MachineFacts before = facts(t.machine);
        // No key or close is queued here: the program has to end by itself, and its exit status is
        // 0 even so.
        EXPECT_EQ(run_program(), 0);
        EXPECT_EQ(t.machine.dos().console().since_mode_set(), c.message);
        const MachineFacts after = facts(t.machine);
        // Compared field by field, since the video mode may differ from the one before the run: it
        // is checked against the case instead.
        EXPECT_EQ(after.ctrl_break, before.ctrl_break);
        EXPECT_EQ(after.timer, before.timer);
        EXPECT_EQ(after.ctrl_c, before.ctrl_c);
        EXPECT_EQ(after.mouse_handler, before.mouse_handler);
        EXPECT_EQ(after.free_paragraphs, before.free_paragraphs);
        EXPECT_EQ(after.video_mode, c.video_mode);
    }
}

TEST(Run, S612WithoutADriveLetterOrOnAnUnreadableDriveChangesNothing) {
    // The three values fail at different points: no drive letter, a drive that is not ready, and a
    // directory that does not exist on a good drive.
    for (const char* value : {"S612=SAMPLES", "S612=E:\\SAMPLES", "S612=D:\\NOWHERE"}) {
        DriveFolders folder;
        pc::MachineConfig config = two_drives(folder);
        config.environment = {value};
        test::TestMachine t{config};
        t.machine.dos().inject_fault('E', pc::DosFault::NotReady);
        t.input.at_ms(500, [value](pc::Machine& m) {
            // With D:\NOWHERE the drive is still switched to D: and only the directory stays at
            // the root, so the current drive is 3; the other two values leave it at 2.
            const bool drive_changes = std::string(value).starts_with("S612=D:");
            EXPECT_EQ(m.dos().drives().current(), drive_changes ? 3 : 2) << value;
            EXPECT_EQ(m.dos().drives().directory(3), "") << value;
            EXPECT_EQ(m.dos().drives().directory(4), "") << value;
            m.request_close();
        });
        EXPECT_EQ(run_program(), 0);
        // Shutdown returns to the starting drive, also when only the drive had been changed.
        EXPECT_EQ(t.machine.dos().drives().current(), 2);
        EXPECT_EQ(t.machine.dos().drives().directory(2), "WORK");
    }
}

}  // namespace
