// The subcommands as a user runs them: the built binary, real files in a temporary folder, the
// built-in S612 or the stand-alone one over a real pseudo-terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/links/pty.h"
#include "support/child_process.h"
#include "support/subcommand_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::sample_612;
using test::sample_smp;
using Subcommands = test::SubcommandRuns;

// The line the stand-alone S612 printed once it serves it; empty when it did not start.
std::string simulator_line(const test::ChildProcess& sim, const std::string& printed_to) {
    std::string line;
    if (!sim.started()) return line;
    for (int i = 0; i < 500 && line.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        line = test::read_file(printed_to);
    }
    return line.substr(0, line.find('\n'));
}

struct UsageCase {
    std::vector<std::string> args;
    const char* error;
};

TEST_F(Subcommands, BadCommandLinesAreUsageErrorsThatNameTheFault) {
    put("a.612", sample_612());
    const UsageCase cases[] = {
        {{"send"}, "send: a file is missing"},
        {{"send", "a.612", "a.612"}, "send: too many files"},
        {{"send", "a.612", "-x"}, "send: unknown option -x"},
        {{"send", "a.612", "--bogus"}, "unknown option --bogus"},
        {{"send", "--channel", "10", "a.612"}, "--channel: '10' is not 1 to 9 or auto"},
        {{"fetch", "b.612", "--channel"}, "--channel needs a value"},
        {{"convert", "a.612"}, "convert: give either -o OUT or --to 612|syx|wav|aif"},
        {{"convert", "a.612", "a.612", "-o", "b.syx"}, "convert: -o takes one input"},
        {{"convert", "a.612", "--to", "mp3"}, "--to: no writer for 'mp3' files"},
        {{"convert", "a.612", "--to", "smp"}, "--to: no writer for 'smp' files"},
        {{"detect", "a.612"}, "detect: too many files"},
    };
    for (const UsageCase& c : cases) {
        EXPECT_EQ(korvanta(c.args), 2) << c.args[0];
        EXPECT_NE(err().find(std::string("korvanta: ") + c.error), std::string::npos) << err();
    }
    EXPECT_EQ(files(), std::vector<std::string>{"a.612"});
}

TEST_F(Subcommands, EachHasItsHelpAndTheMainHelpListsThem) {
    for (const char* name : {"send", "fetch", "convert", "info", "play", "detect"}) {
        EXPECT_EQ(korvanta({name, "--help"}), 0);
        EXPECT_EQ(out().rfind(std::string("Usage: korvanta ") + name + " ", 0), 0u) << out();
        EXPECT_NE(out().find("Example: korvanta " + std::string(name)), std::string::npos);
    }
    EXPECT_EQ(korvanta({"--help"}), 0);
    for (const char* name : {"send FILE", "fetch FILE", "convert IN...", "info FILE...", "detect"})
        EXPECT_NE(out().find(std::string("  ") + name), std::string::npos) << out();
}

TEST_F(Subcommands, TheManualPageHoldsTheMainHelpAndEachSubcommandsHelp) {
    if (!test::on_path("help2man")) GTEST_SKIP() << "help2man is not installed";
    test::ChildProcess make(
        {std::string(KORVANTA_SOURCE_DIR) + "/tools/make-man", KORVANTA_BINARY, path("k.1")}, {},
        path("out.txt"), path("err.txt"));
    ASSERT_EQ(make.wait(60s), 0) << err();
    const std::string page = test::read_file(path("k.1"));
    EXPECT_NE(page.find(".SH SUBCOMMANDS"), std::string::npos);
    for (const char* name : {"send", "fetch", "convert", "info", "play", "detect"})
        EXPECT_NE(page.find(std::string(".SS ") + name + "\n.nf\nUsage: korvanta " + name), std::string::npos)
            << name;
    EXPECT_NE(page.find(R"(\-\-no\-midi\-pacing)"), std::string::npos);
}

// Options before or after the file, the built-in S612 started with our sample: it comes back
// byte for byte, with a progress line every 10 % on a standard error that is no terminal.
TEST_F(Subcommands, FetchFromTheBuiltInS612SavesItsSampleAsItHoldsIt) {
    put("held.612", sample_612());
    ASSERT_EQ(korvanta({"fetch", "--virtual-time", "back.612", "--sim-sample", path("held.612")}), 0)
        << err();
    EXPECT_TRUE(test::read_file(path("back.612")) == sample_612());
    for (int p = 10; p <= 100; p += 10)
        EXPECT_NE(err().find("fetch: " + std::to_string(p) + " %"), std::string::npos) << err();
    EXPECT_EQ(err().find("fetch: 5 %"), std::string::npos) << err();

    ASSERT_EQ(korvanta({"fetch", "-q", "back.syx", "--virtual-time", "--sim-sample", path("held.612")}), 0);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(fs::file_size(path("back.syx")), 64590u);
    // Through .SYX and back: the same sample.
    ASSERT_EQ(korvanta({"convert", "back.syx", "-o", "again.612"}), 0) << err();
    EXPECT_EQ(test::read_file(path("again.612")).substr(64), sample_612().substr(64));
}

// Standard error a terminal: one bar redrawn in place, ending at 100 % on a line of its own.
TEST_F(Subcommands, OnATerminalTheProgressIsABarWithBytesAndTimeLeft) {
    std::string error;
    const std::optional<host::Pty> pty = host::open_pty(error);
    ASSERT_TRUE(pty) << error;
    put("a.612", sample_612());
    test::ChildProcess p({KORVANTA_BINARY, "send", "a.612", "--virtual-time"}, {}, path("out.txt"),
                         pty->slave_path);
    ASSERT_EQ(p.wait(60s), 0);
    std::string shown;
    char buffer[4096];
    fcntl(pty->master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(pty->master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    close(pty->master);
    EXPECT_EQ(shown.rfind("\rsend [", 0), 0u) << shown;
    EXPECT_NE(shown.find("\rsend [##############################] 100 %  64590/64590 bytes  0:00 left"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find('\n'), shown.size() - 1) << "one line, ended once";
}

TEST_F(Subcommands, SendToTheBuiltInS612GoesWhole) {
    put("a.612", sample_612());
    ASSERT_EQ(korvanta({"send", "a.612", "--virtual-time"}), 0) << err();
    EXPECT_NE(err().find("send: 100 % (64590/64590 bytes"), std::string::npos) << err();
    EXPECT_EQ(korvanta({"send", "missing.612", "--virtual-time"}), 1);
    EXPECT_EQ(err(), "korvanta: " + path("missing.612") + ": No such file or directory\n");
}

struct FaultCase {
    const char* fault;
};

// A silent or breaking S612: status 1, its reason the read error window's text, and the old file
// as it was, with nothing beside it.
TEST_F(Subcommands, AFailedFetchWritesNothingAndKeepsTheOldFile) {
    for (const char* fault : {"silent", "break:3000"}) {
        put("old.612", "old bytes");
        EXPECT_EQ(korvanta({"fetch", "old.612", "--virtual-time", "--sim-fault", fault}), 1) << fault;
        EXPECT_EQ(err().find("korvanta: " + path("old.612") +
                             ": Error reading data from S612! Please check your connections and channel "
                             "configurations."),
                  0u)
            << err();
        EXPECT_EQ(test::read_file(path("old.612")), "old bytes");
        EXPECT_EQ(files(), std::vector<std::string>{"old.612"});
        EXPECT_EQ(korvanta({"fetch", "new.syx", "--virtual-time", "--sim-fault", fault}), 1) << fault;
        EXPECT_EQ(files(), std::vector<std::string>{"old.612"});
    }
}

// Refused before anything is fetched, with the real reason: no progress shows. The read-only rule
// is the window's, root or not (root may write any file the host has).
TEST_F(Subcommands, AFetchIntoAFileThatCannotBeWrittenIsRefusedFirst) {
    put("ro.612", "kept");
    fs::permissions(path("ro.612"), fs::perms::owner_read);
    fs::create_directory(path("sub"));
    fs::create_directory(path("sub.612"));
    ASSERT_EQ(mkfifo(path("fifo.612").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", path("zero.612"));
    fs::create_symlink("loop.612", path("loop.612"));
    fs::create_directory(path("closed"));
    fs::permissions(path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = geteuid() == 0;
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"x.smp", "no writer for files ending in '.SMP'"},
        {"x", "no writer for files ending in ''"},
        {"ro.612", "Read-only file may not be overwritten."},
        {"sub", "is a folder"},
        {"sub.612", "is a folder"},
        {"missing/x.612", "no such folder"},
        {"fifo.612", "not a regular file"},
        {"zero.612", "not a regular file"},
        {"loop.612", "too many symbolic links"},
        {"loop.612/x.612", "too many symbolic links"},
        {"closed/x.612", "permission denied"},
    };
    for (const Case& c : cases) {
        if (root && std::string(c.file) == "closed/x.612") continue;  // root may write in any folder
        EXPECT_EQ(korvanta({"fetch", c.file, "--virtual-time"}), 1) << c.file;
        EXPECT_EQ(err(), "korvanta: " + path(c.file) + ": " + c.reason + "\n");
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"closed", "fifo.612", "loop.612", "ro.612", "sub", "sub.612",
                                                 "zero.612"}));
    EXPECT_EQ(test::read_file(path("ro.612")), "kept");
    EXPECT_TRUE(fs::is_symlink(path("zero.612")));
    EXPECT_TRUE(fs::is_fifo(path("fifo.612")));
    EXPECT_TRUE(fs::is_empty(path("closed")));
    fs::permissions(path("closed"), fs::perms::owner_all);
}

// A convert writes as a save in the window does: over a file under its own host name, with its
// permissions, through a link into the file it points at; a new file under the name as given.
// What is no regular file is refused, the link to it left as it was.
TEST_F(Subcommands, AConvertReplacesAFileWhereItStandsAndRefusesWhatIsNoFile) {
    put("a.612", sample_612());
    put("piano.612", "old");
    fs::permissions(path("piano.612"), fs::perms::owner_read | fs::perms::owner_write);
    put("my long sample name.612", "old");
    fs::create_directory(path("real"));
    put("real/t.612", "old");
    fs::create_symlink("real/t.612", path("link.612"));
    fs::create_symlink("/dev/zero", path("zero.612"));
    for (const char* out : {"piano.612", "my long sample name.612", "link.612", "fresh.612"}) {
        EXPECT_EQ(korvanta({"convert", "a.612", "-o", out}), 0) << out << err();
        EXPECT_TRUE(test::read_file(path(out)) == sample_612()) << out;
    }
    EXPECT_EQ(fs::status(path("piano.612")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_symlink(path("link.612")));
    EXPECT_EQ(korvanta({"convert", "a.612", "-o", "zero.612"}), 1);
    EXPECT_EQ(err(), "korvanta: " + path("zero.612") + ": not a regular file\n");
    EXPECT_TRUE(fs::is_symlink(path("zero.612")));
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    EXPECT_EQ(files(), (std::vector<std::string>{"a.612", "fresh.612", "link.612", "my long sample name.612",
                                                 "piano.612", "real", "zero.612"}));
}

// A sample of our own per seed, so that a save that took another's file shows.
std::string sample_612_of(int seed) {
    std::string file = sample_612();
    for (size_t i = 64; i < file.size(); i += 97) file[i] = static_cast<char>(seed);
    return file;
}

// Sixteen converts at once into one folder, ten rounds: each writes its own input whole, and no
// temporary file is left.
TEST_F(Subcommands, SixteenConvertsAtOnceIntoOneFolderEachWriteTheirOwn) {
    constexpr int AT_ONCE = 16, ROUNDS = 10;
    fs::create_directory(path("out"));
    for (int i = 0; i < AT_ONCE; ++i) put("in" + std::to_string(i) + ".612", sample_612_of(i));
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::unique_ptr<test::ChildProcess>> runs;
        for (int i = 0; i < AT_ONCE; ++i) {
            const std::string n = std::to_string(i);
            runs.push_back(std::make_unique<test::ChildProcess>(
                std::vector<std::string>{KORVANTA_BINARY, "convert", "in" + n + ".612", "-o",
                                         "out/" + n + ".612"},
                std::vector<std::string>{}, path("out.txt"), path("err" + n + ".txt")));
        }
        for (int i = 0; i < AT_ONCE; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(runs[i]->wait(60s), 0) << round << ": " << test::read_file(path("err" + n + ".txt"));
            EXPECT_TRUE(test::read_file(path("out/" + n + ".612")) == sample_612_of(i)) << round << ": " << i;
        }
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(path("out"))) left.push_back(e.path().filename());
        EXPECT_EQ(left.size(), static_cast<size_t>(AT_ONCE)) << round;
    }
}

// korvanta with its standard output and error both on `fd`, or closed when it is -1, and SIGPIPE
// at its default, as a shell leaves it; the exit status, -1 when a signal ended it.
int korvanta_writing_to(std::vector<std::string> args, int fd) {
    args.insert(args.begin(), KORVANTA_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        } else {
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader that went away (`2>&1 | head -1`) or a closed standard output and error: the work goes
// on to its end. The send's dump arrives whole (the S612 keeps only a message that ends), and a
// batch convert writes what it can with nothing else left.
TEST_F(Subcommands, AGoneReaderOrClosedOutputsNeverEndTheWork) {
    int gone[2];
    ASSERT_EQ(pipe(gone), 0);
    close(gone[0]);
    put("a.612", sample_612());
    for (int fd : {gone[1], -1}) {
        const std::string what = fd < 0 ? "closed" : "a reader gone";
        test::ChildProcess sim({S612SIM_BINARY, "--pty", "--once", "--sim-pacing", "off"}, {},
                               path("sim.txt"), path("sim-err.txt"));
        const std::string line = simulator_line(sim, path("sim.txt"));
        ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
        const int held = open(line.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(held, 0);
        EXPECT_EQ(korvanta_writing_to({"send", "a.612", "--no-midi-pacing", "--midi", "device:" + line}, fd),
                  0)
            << what;
        ASSERT_EQ(korvanta({"fetch", "-q", "--midi", "device:" + line, "--no-midi-pacing", "b.612"}), 0)
            << err();
        close(held);
        sim.wait(10s);
        EXPECT_TRUE(test::read_file(path("b.612")).substr(64) == sample_612().substr(64)) << what;
        fs::remove(path("b.612"));
        fs::remove(path("sim.txt"));
        fs::remove(path("sim-err.txt"));

        EXPECT_EQ(korvanta_writing_to({"convert", "--to", "syx", "missing.612", "a.612"}, fd), 1) << what;
        EXPECT_EQ(fs::file_size(path("a.syx")), 64590u) << what;
        fs::remove(path("a.syx"));
        EXPECT_EQ(files(), std::vector<std::string>{"a.612"}) << what;
    }
    close(gone[1]);
}

TEST_F(Subcommands, ABatchConvertGoesOnPastABadFileAndNeverWritesOverAnInput) {
    put("a.612", sample_612());
    put("bad.smp", std::string(400, '\x7F'));
    put("c.smp", sample_smp(40000));
    fs::create_directory(path("sub"));
    put("sub/d.syx", "");
    EXPECT_EQ(korvanta({"convert", "--to", "syx", "a.612", "bad.smp", "c.smp", "sub/d.syx", "missing.612"}),
              1);
    EXPECT_EQ(fs::file_size(path("a.syx")), 64590u);
    EXPECT_EQ(fs::file_size(path("c.syx")), 64590u);
    EXPECT_FALSE(fs::exists(path("bad.syx")));
    EXPECT_EQ(fs::file_size(path("sub/d.syx")), 0u);
    const std::string e = err();
    EXPECT_NE(e.find("korvanta: " + path("bad.smp") + ": Error reading file!"), std::string::npos) << e;
    EXPECT_NE(e.find("korvanta: " + path("sub/d.syx") + ": is the input"), std::string::npos) << e;
    EXPECT_NE(e.find("korvanta: " + path("missing.612") + ": No such file"), std::string::npos) << e;
    EXPECT_EQ(files(), (std::vector<std::string>{"a.612", "a.syx", "bad.smp", "c.smp", "c.syx", "sub"}));
}

TEST_F(Subcommands, InfoTellsEachFormatsSettingsLengthAndLevels) {
    put("a.612", sample_612());
    put("b.smp", sample_smp(32256));
    ASSERT_EQ(korvanta({"convert", "a.612", "--to", "syx"}), 0) << err();
    ASSERT_EQ(korvanta({"info", "a.612", "a.syx", "b.smp"}), 0) << err();
    const std::string o = out();
    EXPECT_NE(o.find(path("a.612") + "\n  format     .612\n  settings   90 91 92 93"), std::string::npos)
        << o;
    EXPECT_NE(o.find(path("a.syx") + "\n  format     .SYX\n"), std::string::npos) << o;
    EXPECT_NE(o.find(path("b.smp") + "\n  format     .SMP\n"), std::string::npos) << o;
    EXPECT_NE(o.find("  length     32256 samples\n"), std::string::npos) << o;
    // A ramp of 12-bit steps -1000 to 999, 16 times and a part: its levels from the centre.
    EXPECT_NE(o.find("  peak       1000 (48.8 %, -6.23 dBFS)\n  rms        580.3 (28.3 %, -10.95 dBFS)\n"
                     "  dc offset  -7.42\n"),
              std::string::npos)
        << o;
    EXPECT_EQ(korvanta({"info", "a.612", "nothing.syx"}), 1);
    EXPECT_NE(out().find(path("a.612")), std::string::npos);
}

// Today's sound files, written at the S612's rate in 12-bit steps, read back exactly.
TEST_F(Subcommands, AWaveOrAiffFileCarriesTheSampleBothWays) {
    put("held.612", sample_612());
    for (const std::string ext : {"wav", "aif"}) {
        ASSERT_EQ(
            korvanta({"fetch", "-q", "back." + ext, "--virtual-time", "--sim-sample", path("held.612")}), 0)
            << err();
        ASSERT_EQ(korvanta({"convert", "back." + ext, "-o", ext + ".612"}), 0) << err();
        EXPECT_TRUE(test::read_file(path(ext + ".612")).substr(64) == sample_612().substr(64)) << ext;
        ASSERT_EQ(korvanta({"info", "back." + ext}), 0) << err();
        // Told by content, as libsndfile names it.
        EXPECT_NE(out().find("  format     " + std::string(ext == "wav" ? "WAV\n" : "AIFF\n")),
                  std::string::npos);
    }
    put("broken.wav", "RIFF and nothing more");
    EXPECT_EQ(korvanta({"info", "broken.wav"}), 1);
    EXPECT_EQ(err().rfind("korvanta: " + path("broken.wav") + ": ", 0), 0u) << err();
}

// As F12 plays it: through SDL's disk driver the bytes it would play land in a file.
TEST_F(Subcommands, PlayListensToTheFileOrSaysThereIsNoOutput) {
    put("a.612", sample_612());
    const std::string played = path("played.raw");
    ASSERT_EQ(korvanta({"play", "a.612"},
                       {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played, "SDL_DISKAUDIODELAY=1"}),
              0)
        << err();
    EXPECT_GE(fs::file_size(played), 2u * 32256);
    EXPECT_EQ(korvanta({"play", "a.612"}, {"SDL_AUDIODRIVER=none-such"}), 1);
    EXPECT_EQ(err(), "korvanta: " + path("a.612") + ": No sound output to listen on\n");
}

TEST_F(Subcommands, DetectPrintsTheChannelTheS612AnswersOn) {
    ASSERT_EQ(korvanta({"detect", "--virtual-time", "--sim-channel", "7"}), 0) << err();
    EXPECT_EQ(out(), "7\n");
    EXPECT_EQ(korvanta({"detect", "-q", "--virtual-time", "--sim-fault", "silent"}), 1);
    EXPECT_EQ(err(), "korvanta: no S612 answered on channels 1 to 9\n");
    put("held.612", sample_612());
    ASSERT_EQ(korvanta({"fetch", "x.612", "--channel", "auto", "--virtual-time", "--sim-channel", "4",
                        "--sim-sample", path("held.612")}),
              0)
        << err();
    EXPECT_TRUE(test::read_file(path("x.612")) == sample_612());
}

// On the real clock and the paced wire a fetch takes seconds: Ctrl-C in the middle stops it with
// status 130, and neither the file nor a temporary one is left.
TEST_F(Subcommands, CtrlCDuringAFetchStopsItWithNothingWritten) {
    test::ChildProcess p({KORVANTA_BINARY, "fetch", "cut.612"}, {}, path("out.txt"), path("err.txt"));
    for (int i = 0; i < 1000 && err().find("fetch: 10 %") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(err().find("fetch: 10 %"), std::string::npos) << err();
    kill(p.pid(), SIGINT);
    EXPECT_EQ(p.wait(20s), 130);
    EXPECT_EQ(err().find("fetch: 100 %"), std::string::npos);
    EXPECT_TRUE(files().empty());
}

// Two runs against the stand-alone S612 on one pseudo-terminal, held open between them: what was
// sent is what comes back.
TEST_F(Subcommands, SendThenFetchOverAPseudoTerminalReturnsTheSameBytes) {
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--once", "--sim-pacing", "off", "--sim-block", "4096"},
                           {}, path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(sim, path("sim.txt"));
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
    const int held = open(line.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    put("a.612", sample_612());
    ASSERT_EQ(korvanta({"send", "a.612", "--no-midi-pacing", "--midi", "device:" + line}), 0) << err();
    ASSERT_EQ(korvanta({"fetch", "--midi", "device:" + line, "--no-midi-pacing", "b.612"}), 0) << err();
    close(held);
    EXPECT_EQ(sim.wait(10s), 0);
    // The S612 keeps no reserved bytes and zeroes some settings on a send, as the window's send does.
    const std::string sent = sample_612(), back = test::read_file(path("b.612"));
    ASSERT_EQ(back.size(), sent.size());
    EXPECT_TRUE(back.substr(64) == sent.substr(64));
}

// The same faults on the far side of a real line, on the real clock: the waits run out as they
// would with a sampler that stopped answering.
TEST_F(Subcommands, AFetchFromAFailingS612OverAPseudoTerminalWritesNothing) {
    for (const char* fault : {"silent", "break:3000"}) {
        test::ChildProcess sim(
            {S612SIM_BINARY, "--pty", "--once", "--sim-pacing", "off", "--sim-fault", fault}, {},
            path("sim.txt"), path("sim-err.txt"));
        const std::string line = simulator_line(sim, path("sim.txt"));
        ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
        EXPECT_EQ(korvanta({"fetch", "-q", "x.syx", "--no-midi-pacing", "--midi", "device:" + line}), 1)
            << fault;
        EXPECT_NE(err().find(": Error reading data from S612!"), std::string::npos) << err();
        sim.wait(10s);
        fs::remove(path("sim.txt"));
        EXPECT_TRUE(files().empty()) << fault;
    }
}

}  // namespace
