/*
 * Runs the layer checker on tiny source trees and compares its verdict with a table. Each case
 * writes one file holding one include to a temporary folder, check_layers runs the tool on it as a
 * child process, and the test judges the exit status and the printed text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// The tool is run from the source tree, whose path the build must supply as a macro.
const std::string CHECK = std::string(KORVANTA_SOURCE_DIR) + "/tools/check-layers";

struct Checked {
    int status;
    std::string output;
};

Checked check_layers(const test::TempFolder& src) {
    // The output goes beside the tree, not into it, so the tool never finds its own output among
    // the sources. The folder's name is part of the file name, which keeps the runs of different
    // folders apart.
    const std::string out = src.str() + "/../layers-" + src.path().filename().string() + ".txt";
    // Both output streams share one file, so a reason is found whichever stream the tool prints it
    // to.
    test::ChildProcess check({CHECK, src.str()}, {}, out, out);
    const int status = check.wait(10s);
    // Read only after the wait, when the tool has written everything, and before the file is
    // removed.
    Checked c{status, test::read_file(out)};
    std::filesystem::remove(out);
    return c;
}

// The path in `file` places the include in a layer: "host/links/pty.h" is refused in
// s612sim/s612_sim.cpp but fine in s612sim/main.cpp.
struct LayerCase {
    const char* file;
    const char* include;  // as written after #include
    const char* refused;  // the reason, or null when the include is fine
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of LayerCase;
// failures then show the file and include instead of raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.file << " " << c.include;
}

class IncludeOf : public testing::TestWithParam<LayerCase> {};

// One file with one include in a tree of its own, and what the check says of it.
TEST_P(IncludeOf, IsRefusedWhenItCrossesTheLayers) {
    const LayerCase& c = GetParam();
    test::TempFolder src;
    // The included file itself is not created, so the verdict has to come from the two paths
    // alone.
    src.write(c.file, std::string("#pragma once\n#include ") + c.include + "\n");
    const Checked checked = check_layers(src);
    if (c.refused) {
        // Exactly 1, so that a tool that fails to start or ends with another status does not pass
        // for a refusal.
        EXPECT_EQ(checked.status, 1) << checked.output;
        EXPECT_NE(checked.output.find(std::string(c.file) + ": includes "), std::string::npos)
            << checked.output;
        // The reason is matched as a part of the output, so a table entry must repeat the tool's
        // wording exactly but need not be the whole message.
        EXPECT_NE(checked.output.find(c.refused), std::string::npos) << checked.output;
    } else {
        EXPECT_EQ(checked.status, 0) << checked.output;
    }
}

// Many refusals stand with a permitted neighbour, which shows that a rule is not too broad:
// pc/dos_drives.cpp may not include ALSA, yet pc/dos_files.cpp may include <unistd.h>.
const LayerCase CASES[] = {
    {"menus/menu_engine.cpp", "\"host/window/sdl_window.h\"", "the program sees only itself and the PC"},
    {"files/file_612.cpp", "\"s612sim/sim_memory.h\"", "the program sees only itself and the PC"},
    {"screen/display.cpp", "<SDL.h>", "the program uses the C++ library only"},
    {"frame/dos_shell.cpp", "<unistd.h>", "the program uses the C++ library only"},
    {"midi/mpu_driver.cpp", "\"pc/lib/cpu.h\"", nullptr},
    {"data/menus.cpp", "\"menus/menu_engine.h\"", nullptr},
    {"commands/load_format.cpp", "<cstring>", nullptr},
    {"frame/program_state.h", "\"screen/windows.h\"", "a state header includes only other state headers"},
    {"frame/program_state.h", "\"sample/sample_store.h\"", nullptr},
    {"pc/dos.cpp", "\"frame/program_state.h\"", "the PC sees only itself"},
    {"pc/lib/video.cpp", "\"host/script/screen_reader.h\"", "the PC sees only itself"},
    {"pc/dos_drives.cpp", "<alsa/asoundlib.h>", "host libraries stay in the host"},
    {"pc/dos_files.cpp", "<unistd.h>", nullptr},
    {"s612sim/s612_sim.cpp", "\"host/links/pty.h\"", "the simulated S612 sees only itself and the PC"},
    {"s612sim/main.cpp", "\"host/links/pty.h\"", nullptr},
    {"host/run.cpp", "\"screen/display.h\"", "the host reaches the program only by its entry points"},
    {"host/main.cpp", "\"frame/entry.h\"", nullptr},
    {"host/window/sdl_window.cpp", "<SDL.h>", nullptr},
    // The host's rooms: each sees the root, itself and the rooms it uses; the root sees them all.
    {"host/window/sdl_window.cpp", "\"host/cli/subcommands.h\"", "host/window does not use host/cli"},
    {"host/cli/subcommand_session.cpp", "\"host/window/sdl_window.h\"", "host/cli does not use host/window"},
    {"host/links/device_link.cpp", "\"host/sound/sdl_beep.h\"", "host/links does not use host/sound"},
    {"host/cli/subcommand_session.cpp", "\"host/links/midi_links.h\"", nullptr},
    {"host/window/sdl_window.cpp", "\"host/window/window_icon.h\"", nullptr},
    {"host/shell/text_terminal.cpp", "\"host/cp437.h\"", nullptr},
    {"host/run.cpp", "\"host/window/sdl_window.h\"", nullptr},
    {"host/main.cpp", "\"host/cli/subcommands.h\"", nullptr},
    // What the root shares with the rooms includes none of them, or a room would reach another
    // through it.
    {"host/options.h", "\"host/links/midi_links.h\"", "only main and run put rooms together"},
    {"host/signals.cpp", "\"host/window/sdl_window.h\"", "only main and run put rooms together"},
    {"host/options.h", "\"host/midi_choice.h\"", nullptr},
    {"host/attic/old.cpp", "\"host/cp437.h\"", "host/attic is no room of the host"},
};

// Every row becomes a test of its own, numbered by its position, so a row added in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeOf, testing::ValuesIn(CASES));

}  // namespace
