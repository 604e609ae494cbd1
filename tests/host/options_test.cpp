/*
 * Checks how a command line is split into a machine set-up, the host's own settings and the
 * arguments left for the program, or else ends in one error message. Apart from the usage and
 * version texts, the cases go through one helper with a fixed environment and, unless told
 * otherwise, a fixed working directory, so that results do not hang on where the tests run.
 * Messages and defaults are compared exactly, so changing either means changing the cases here.
 * Drive directories are looked up on the real disk, which is why the drive case makes its own
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/options.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Relative paths are resolved against `cwd`, so s.txt comes out as /work/s.txt. A case that needs
// real directories passes its own instead. The two environment strings must reach the machine
// unchanged and in this order.
host::ParsedOptions parse(const std::vector<std::string>& args, const std::string& cwd = "/work") {
    return host::parse_options(args, cwd, {"PATH=/bin", "S612=/tmp"});
}

TEST(Options, DefaultsFillTheMachineFromTheHost) {
    const host::ParsedOptions p = parse({});
    ASSERT_EQ(p.error, "");
    const pc::MachineConfig& m = p.options.machine;
    EXPECT_EQ(m.adapter, pc::Adapter::Vga);
    EXPECT_TRUE(m.mouse);
    EXPECT_FALSE(m.virtual_time);
    // 4 MiB: 4 * 1024 * 1024 bytes.
    EXPECT_EQ(m.far_memory, 4194304u);
    EXPECT_EQ(m.sound_rate, 32000u);
    EXPECT_TRUE(m.drives.empty());
    EXPECT_EQ(m.host_cwd, "/work");
    EXPECT_EQ(m.environment, (std::vector<std::string>{"PATH=/bin", "S612=/tmp"}));
    EXPECT_TRUE(m.echo_stdout);
    EXPECT_FALSE(p.options.headless);
    // The program's name comes first even when no argument is given, so the list is not empty.
    EXPECT_EQ(p.options.program_args, std::vector<std::string>{"KORVANTA.EXE"});
}

TEST(Options, HostOptionsAreTakenOutAndTheRestGoesToTheProgram) {
    // Values come both as the next argument and after an equals sign. A single dash, a slash or a
    // bare word goes to the program. The bare -- is dropped, and what follows it is passed on even
    // where it spells a host option, as the second --adapter does.
    const host::ParsedOptions p =
        parse({"-a", "--adapter", "cga", "/M", "--no-mouse", "--memory=1000", "--rate", "22050", "--headless",
               "--virtual-time", "--script", "s.txt", "--dump=out/d.txt", "--screenshot", "/tmp/s.png", "x",
               "--", "--adapter", "-N"});
    ASSERT_EQ(p.error, "");
    const host::HostOptions& o = p.options;
    EXPECT_EQ(o.machine.adapter, pc::Adapter::Cga);
    EXPECT_FALSE(o.machine.mouse);
    EXPECT_EQ(o.machine.far_memory, 1000u);
    EXPECT_EQ(o.machine.sound_rate, 22050u);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.machine.virtual_time);
    EXPECT_EQ(o.script, "/work/s.txt");
    EXPECT_EQ(o.dump, "/work/out/d.txt");
    EXPECT_EQ(o.screenshot, "/tmp/s.png");
    EXPECT_EQ(o.program_args, (std::vector<std::string>{"KORVANTA.EXE", "-a", "/M", "x", "--adapter", "-N"}));
}

// The two --adapter messages in BadOptionsAreOneLineErrors list the same five names, so a new
// adapter touches those as well.
TEST(Options, EveryAdapterHasItsName) {
    const std::pair<const char*, pc::Adapter> cases[] = {{"vga", pc::Adapter::Vga},
                                                         {"ega", pc::Adapter::Ega},
                                                         {"ega64", pc::Adapter::Ega64},
                                                         {"cga", pc::Adapter::Cga},
                                                         {"mda", pc::Adapter::Mda}};
    for (const auto& [name, adapter] : cases)
        EXPECT_EQ(parse({"--adapter", name}).options.machine.adapter, adapter);
}

TEST(Options, DrivesAreAbsoluteUpperCaseAndALaterOneForTheSameLetterWins) {
    const test::TempFolder folder;
    const fs::path& tmp = folder.path();
    folder.make_folder("a/b");
    // Both D entries lead to the same folder, since a/b/.. comes down to a. It is the order that
    // shows which one was kept: d, E, d leaves E and then D.
    const host::ParsedOptions p =
        parse({"--drive", "d=a", "--drive=E=" + tmp.string(), "--drive", "d=a/b/.."}, tmp.string());
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.options.machine.drives.size(), 2u);
    EXPECT_EQ(p.options.machine.drives[0].letter, 'E');
    EXPECT_EQ(p.options.machine.drives[0].host_dir, tmp.string());
    EXPECT_EQ(p.options.machine.drives[1].letter, 'D');
    EXPECT_EQ(p.options.machine.drives[1].host_dir, (tmp / "a").string());
}

TEST(Options, BadOptionsAreOneLineErrors) {
    // An option with no value left to take gets a "needs" message, while an empty value after the
    // equals sign is judged as a value. 99999999999 is all digits but above 4294967295, the most
    // that 32 bits hold, and is refused like a word. 999 lies just under the lowest rate.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--xyz"}, "unknown option --xyz (see --help)"},
        {{"--adapter", "hercules"}, "--adapter: unknown adapter 'hercules' (vga, ega, ega64, cga or mda)"},
        {{"--adapter"}, "--adapter needs vga|ega|ega64|cga|mda"},
        {{"--memory", "512K"}, "--memory: '512K' is not a number of bytes"},
        {{"--memory", "99999999999"}, "--memory: '99999999999' is not a number of bytes"},
        {{"--memory="}, "--memory: '' is not a number of bytes"},
        {{"--rate", "44.1k"}, "--rate: '44.1k' is not a rate from 1000 to 192000 Hz"},
        {{"--rate", "999"}, "--rate: '999' is not a rate from 1000 to 192000 Hz"},
        {{"--rate=200000"}, "--rate: '200000' is not a rate from 1000 to 192000 Hz"},
        {{"--drive", "C"}, "--drive: 'C' is not LETTER=DIRECTORY"},
        {{"--drive", "1=/tmp"}, "--drive: '1=/tmp' is not LETTER=DIRECTORY"},
        {{"--drive", "C=/no/such/dir"}, "--drive: /no/such/dir is not a directory"},
        {{"--headless=yes"}, "--headless takes no value"},
    };
    for (const auto& [args, error] : cases) EXPECT_EQ(parse(args).error, error) << args[0];
}

TEST(Options, TheWindowsScalingFullscreenHelpAndVersion) {
    EXPECT_EQ(parse({}).options.window.scaling, host::Scaling::Sharp);
    EXPECT_FALSE(parse({}).options.window.fullscreen);
    const std::pair<const char*, host::Scaling> names[] = {{"sharp", host::Scaling::Sharp},
                                                           {"nearest", host::Scaling::Nearest},
                                                           {"linear", host::Scaling::Linear}};
    for (const auto& [name, scaling] : names)
        EXPECT_EQ(parse({"--scale", name}).options.window.scaling, scaling);
    EXPECT_EQ(parse({"--scale", "blurry"}).error,
              "--scale: unknown scaling 'blurry' (sharp, nearest or linear)");
    EXPECT_TRUE(parse({"--fullscreen"}).options.window.fullscreen);
    // Help and version come back as flags in the result: parsing itself goes on and returns
    // normally.
    EXPECT_TRUE(parse({"--version"}).options.version);
    // -h is the host's, as users expect; after -- it is the program's like any other.
    const host::ParsedOptions h = parse({"-h"});
    EXPECT_TRUE(h.options.help);
    EXPECT_EQ(h.options.program_args, std::vector<std::string>{"KORVANTA.EXE"});
    const host::ParsedOptions passed = parse({"--", "-h"});
    EXPECT_FALSE(passed.options.help);
    EXPECT_EQ(passed.options.program_args, (std::vector<std::string>{"KORVANTA.EXE", "-h"}));
    // Only this piece of the usage text is fixed here, whereas the version text must match whole,
    // newline included.
    EXPECT_NE(host::usage().find("--scale sharp|nearest|linear"), std::string::npos);
    EXPECT_EQ(host::version_text(), "korvanta 2.00\n");
}

}  // namespace
