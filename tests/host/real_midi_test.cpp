// The program on MIDI hardware this machine does not have: a pseudo-terminal standing in for a
// serial line, and a scripted libasound (LD_PRELOAD) standing in for a USB interface. Each run is
// a whole process; its CPU is what getrusage gives for it once reaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "host/links/device_link.h"
#include "host/links/pty.h"
#include "host/links/serial_speed.h"
#include "support/child_process.h"
#include "support/virtual_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A run of about 3 s idling may cost this much of a core, start-up included.
constexpr double MOST_CPU_SECONDS = 0.3;

double children_cpu_seconds() {
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class RealMidi : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::make_temp_dir("korvanta-real-midi"); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    std::string err() const { return test::read_file(path("err.txt")); }

    struct Run {
        int status = -1;
        double cpu = 0;
        std::chrono::milliseconds wall{0};
    };
    // Runs korvanta with `args` in the folder, reaped within `limit`; `during` runs meanwhile.
    template <typename During>
    Run korvanta(std::vector<std::string> args, std::vector<std::string> env, During during,
                 std::chrono::milliseconds limit = 60s) {
        args.insert(args.begin(), KORVANTA_BINARY);
        const double before = children_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        test::ChildProcess child(args, env, path("out.txt"), path("err.txt"));
        during();
        Run r;
        r.status = child.wait(limit);
        r.wall =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        r.cpu = children_cpu_seconds() - before;
        return r;
    }
    Run korvanta(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return korvanta(std::move(args), std::move(env), [] {});
    }
    // The environment that puts the scripted libasound in front of the real one.
    std::vector<std::string> fake_alsa(const std::string& script) const {
        write("alsa.txt", script);
        return {"LD_PRELOAD=" FAKE_ASOUND, "FAKE_ASOUND_SCRIPT=" + path("alsa.txt"),
                "FAKE_ASOUND_OUT=" + path("wire.bin"), "ASAN_OPTIONS=verify_asan_link_order=0"};
    }
    // The pseudo-terminal s612sim printed into sim.txt, or empty.
    std::string simulator_line() const {
        std::string printed;
        for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(10ms);
            printed = test::read_file(path("sim.txt"));
        }
        return printed.substr(0, printed.find('\n'));
    }
    static void repoint(const std::string& link, const std::string& target) {
        fs::remove(link);
        fs::create_symlink(target, link);
    }
    // A sample file as the wire carries it: the .SYX of a send.
    std::string syx_file() {
        const std::string syx = path("a.syx");
        Run made = korvanta({"fetch", "-q", "--virtual-time", "--no-midi-pacing", syx});
        EXPECT_EQ(made.status, 0) << err();
        return syx;
    }

    std::string dir_;
};

const char* const IDLE_SCRIPT = "waittext \"Korvanta, V 2.00\"\nkey enter\nwait 3000\n";

std::optional<host::Pty> new_pty() {
    std::string error;
    std::optional<host::Pty> pty = host::open_pty(error);
    EXPECT_TRUE(pty) << error;
    // Not inherited by the program: its copy would keep the line up after the test closes it.
    if (pty) fcntl(pty->master, F_SETFD, FD_CLOEXEC);
    return pty;
}

// A byte nobody asked for, a line whose far end closes, and one that comes back under the same
// name: none of them keeps the idle program awake.
TEST_F(RealMidi, AStrayByteOrAHangUpAtTheIdleMainLoopCostsNoSpin) {
    enum class Far { OneActiveSensing, Closes };
    for (Far far : {Far::OneActiveSensing, Far::Closes}) {
        std::optional<host::Pty> pty = new_pty();
        ASSERT_TRUE(pty);
        write("idle.txt", IDLE_SCRIPT);
        const Run r = korvanta(
            {"--headless", "--midi", "device:" + pty->slave_path, "--script", path("idle.txt")}, {}, [&] {
                std::this_thread::sleep_for(500ms);
                const uint8_t fe = 0xFE;
                if (far == Far::OneActiveSensing) {
                    ASSERT_EQ(::write(pty->master, &fe, 1), 1);
                } else {
                    close(pty->master);
                }
            });
        EXPECT_EQ(r.status, 0) << err();
        EXPECT_LT(r.cpu, MOST_CPU_SECONDS) << "s of CPU over " << r.wall.count() << " ms";
        if (far == Far::OneActiveSensing) close(pty->master);
    }
}

// The far end of a pseudo-terminal goes while the program tries the line again each second. A
// terminal opened meanwhile (a shell's, cooked) must not be given the gone line's number and then
// be set raw and read by the program.
TEST_F(RealMidi, ATerminalOpenedAfterTheLineHungUpIsLeftAsItWas) {
    std::optional<host::Pty> pty = new_pty();
    ASSERT_TRUE(pty);
    write("idle.txt", "waittext \"Korvanta, V 2.00\"\nkey enter\nwait 4000\n");
    int shell = -1;
    termios after{};
    const Run r = korvanta(
        {"--headless", "--midi", "device:" + pty->slave_path, "--script", path("idle.txt")}, {}, [&] {
            std::this_thread::sleep_for(500ms);
            close(pty->master);
            std::this_thread::sleep_for(1500ms);  // past the first try at opening the line again
            shell = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(shell, 0);
            ASSERT_EQ(grantpt(shell), 0);
            ASSERT_EQ(unlockpt(shell), 0);
            std::this_thread::sleep_for(1500ms);  // past the next one
            ASSERT_EQ(tcgetattr(shell, &after), 0);
        });
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO)) << "the terminal was set raw";
    if (shell >= 0) close(shell);
}

// The far end goes and another takes its name (an adapter plugged in again behind a stable link):
// Check Connection opens the line again and finds the S612 on it.
TEST_F(RealMidi, ALineThatComesBackIsOpenedAgainAtTheNextConnection) {
    std::optional<host::Pty> first = new_pty();
    ASSERT_TRUE(first);
    const std::string link = path("midi");
    fs::create_symlink(first->slave_path, link);
    write("connect.txt", std::string(IDLE_SCRIPT) + "key ctrl+a\nwaittext \" CONNECTED AT CH 1 \" 15000\n");
    std::optional<test::ChildProcess> sim;
    const Run r =
        korvanta({"--headless", "--midi", "device:" + link, "--script", path("connect.txt")}, {}, [&] {
            std::this_thread::sleep_for(500ms);
            close(first->master);
            sim.emplace(std::vector<std::string>{S612SIM_BINARY, "--pty"}, std::vector<std::string>{},
                        path("sim.txt"));
            repoint(link, simulator_line());
        });
    EXPECT_EQ(r.status, 0) << err();
    // The connection (its screens drawn, a few requests and replies) costs about as much again
    // as the idling.
    EXPECT_LT(r.cpu, 2 * MOST_CPU_SECONDS) << "s of CPU over " << r.wall.count() << " ms";
}

// A subcommand on a line that hangs up (after a stray byte) says so at once, in one line, and
// does not spin.
TEST_F(RealMidi, ASubcommandWhoseLineHangsUpSaysTheInterfaceWentAway) {
    std::optional<host::Pty> pty = new_pty();
    ASSERT_TRUE(pty);
    const Run r = korvanta({"detect", "-q", "--midi", "device:" + pty->slave_path}, {}, [&] {
        std::this_thread::sleep_for(500ms);
        const uint8_t fe = 0xFE;
        ASSERT_EQ(::write(pty->master, &fe, 1), 1);
        std::this_thread::sleep_for(500ms);
        close(pty->master);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(err(), "korvanta: the MIDI interface went away (unplugged, or the line hung up)\n");
    EXPECT_LT(r.wall, 10s) << "ended at once, not through nine channels' time-outs";
    EXPECT_LT(r.cpu, MOST_CPU_SECONDS) << "s of CPU over " << r.wall.count() << " ms";
}

// One byte, a hang-up and the line back under its name, in the window: the title says the
// interface has gone, and is plain again once Check Connection has opened the line again.
TEST_F(RealMidi, TheWindowIdlesOnAStrayByteAndItsTitleTellsAHangUp) {
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    std::optional<host::Pty> pty = new_pty();
    ASSERT_TRUE(pty);
    const std::string link = path("midi");
    fs::create_symlink(pty->slave_path, link);
    write("idle.txt", "waittext \"Korvanta, V 2.00\"\nkey enter\nwaittext \" CONNECTED AT CH 1 \" 20000\n");
    const auto titled = [&](const std::string& title) {
        for (int i = 0; i < 100; ++i) {
            if (test::xdotool(display, {"search", "--name", "^" + title + "$"}) == 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    std::optional<test::ChildProcess> sim;
    bool gone = false, back = false;
    const Run r =
        korvanta({"--midi", "device:" + link, "--script", path("idle.txt")}, display.environment(), [&] {
            std::this_thread::sleep_for(1000ms);
            const uint8_t fe = 0xFE;
            ASSERT_EQ(::write(pty->master, &fe, 1), 1);
            std::this_thread::sleep_for(500ms);
            close(pty->master);
            gone = titled("Korvanta - the MIDI interface has gone");
            sim.emplace(std::vector<std::string>{S612SIM_BINARY, "--pty"}, std::vector<std::string>{},
                        path("sim.txt"));
            repoint(link, simulator_line());
            EXPECT_EQ(test::focus_and_key(display, "Korvanta - the MIDI interface has gone", "ctrl+a"), 0);
            back = titled("Korvanta");
        });
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(back);
    // The window's start-up (SDL and its GL driver) and the connection cost about as much again
    // as the idling.
    EXPECT_LT(r.cpu, 3 * MOST_CPU_SECONDS) << "s of CPU over " << r.wall.count() << " ms";
}

// A line left with hardware flow control, software flow control and cooked mode comes out raw.
TEST(RealMidiLine, ATerminalWithFlowControlAndCookedModeComesOutRaw) {
    std::optional<host::Pty> pty = new_pty();
    ASSERT_TRUE(pty);
    {
        const int fd = open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t;
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        t.c_cflag |= CRTSCTS | CSTOPB;
        t.c_iflag |= IXON | IXOFF | ICRNL;
        t.c_lflag |= ICANON | ECHO | ISIG;
        t.c_oflag |= OPOST;
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
        close(fd);
    }
    std::string error;
    std::unique_ptr<host::DeviceLink> link = host::DeviceLink::open(pty->slave_path, error);
    ASSERT_NE(link, nullptr) << error;
    const int fd = open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY);
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(t.c_cflag & (CRTSCTS | CSTOPB), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    close(pty->master);
}

TEST(RealMidiLine, ASpeedAfterTheNameMustBeANumber) {
    std::string error;
    EXPECT_EQ(host::DeviceLink::open("/dev/null@fast9", error), nullptr);
    EXPECT_EQ(host::DeviceLink::open("/dev/null@0", error), nullptr);
    EXPECT_EQ(error, "/dev/null@0: the speed after '@' is not a number of baud");
    // Not a terminal: the speed is nothing to it.
    EXPECT_NE(host::DeviceLink::open("/dev/null@9600", error), nullptr);
}

// The scripted USB interface: each case asserts the bytes on the wire, the time, the status and
// the message.
TEST_F(RealMidi, AUsbInterfaceThatMisbehavesIsToldAndNeverSpins) {
    const std::string syx = syx_file();
    const std::string whole = test::read_file(syx);
    ASSERT_EQ(whole.size(), 64590u);
    const std::string port = "port 1 0 0 io UM-ONE MIDI 1\n";
    const std::string gone = "the MIDI interface went away (unplugged, or the line hung up)\n";
    struct Case {
        const char* what;
        std::string script;
        int status;
        size_t on_wire;  // bytes of the file; the whole file when 0
        std::string message;
        std::chrono::milliseconds most;
    };
    const Case cases[] = {
        {"partial writes and bursts of EAGAIN and EINTR",
         port + "writes partial:3*50 eagain*200 eintr*100 partial:1*500 eagain*40\n", 0, 0, "", 20s},
        {"a slow drain", port + "drain_ms 1500\n", 0, 0, "", 20s},
        {"unplugged part-way", port + "gone_after 23482\n", 1, 23482, syx + ": " + gone, 5s},
        {"an I/O error part-way", port + "gone_after 40000 eio\n", 1, 40000, syx + ": " + gone, 5s},
        // The card stays busy, the program gives up and its own F7 is refused; once the port takes
        // bytes again the message it left open is ended.
        {"a stall the send gives up on", port + "stall_after 30000 4800\n", 1, 33125,
         syx + ": the send was cut short: the MIDI interface stopped taking bytes\n", 20s},
        {"last bytes that never leave", port + "stall_after 64000 -1\n", 1, 64000,
         syx + ": the MIDI interface did not take the last 590 bytes of the send\n", 20s},
    };
    for (const Case& c : cases) {
        fs::remove(path("wire.bin"));
        const Run r =
            korvanta({"send", "-q", "--no-midi-pacing", "--midi", "alsa:UM-ONE", syx}, fake_alsa(c.script));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << err();
        const std::string wire = test::read_file(path("wire.bin"));
        std::string expected = whole.substr(0, c.on_wire ? c.on_wire : whole.size());
        if (c.message.find("cut short") != std::string::npos) expected += '\xF7';
        EXPECT_EQ(wire.size(), expected.size()) << c.what;
        EXPECT_TRUE(wire == expected) << c.what;
        EXPECT_EQ(err(), c.message.empty() ? "" : "korvanta: " + c.message) << c.what;
        EXPECT_LT(r.wall, c.most) << c.what;
        EXPECT_LT(r.cpu, 2.0) << c.what;
    }
}

TEST_F(RealMidi, AUsbInterfaceSendingActiveSensingLeavesTheIdleProgramAsleep) {
    write("idle.txt", IDLE_SCRIPT);
    const Run r = korvanta({"--headless", "--midi", "alsa:UM-ONE", "--script", path("idle.txt")},
                           fake_alsa("port 1 0 0 io UM-ONE MIDI 1\nsense 300\n"));
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_LT(r.cpu, MOST_CPU_SECONDS) << "s of CPU over " << r.wall.count() << " ms";
}

TEST_F(RealMidi, APortByNameGoesBothWaysAndIsNeverAGuess) {
    struct Case {
        const char* what;
        std::string ports;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"an output-only port first", "port 1 0 0 o UM-ONE\nport 2 0 0 io UM-ONE MIDI 1\n", 1,
         "korvanta: MIDI on hw:2,0,0\n"},
        {"two interfaces of one name", "port 1 0 0 io UM-ONE MIDI 1\nport 2 0 0 io UM-ONE MIDI 1\n", 2,
         "korvanta: alsa:UM-ONE: more than one port has that in its name: hw:1,0,0 (UM-ONE MIDI 1) "
         "hw:2,0,0 (UM-ONE MIDI 1)\n"},
        {"no port goes both ways", "port 1 0 0 o UM-ONE\nport 2 0 0 i UM-ONE\n", 2,
         "korvanta: alsa:UM-ONE: no raw MIDI port that goes both ways has that in its name (see "
         "--list-midi)\n"},
    };
    for (const Case& c : cases) {
        // A fetch from nothing gets nothing: what matters is the port it took.
        const Run r = korvanta({"fetch", "--midi", "alsa:UM-ONE", path("x.612")}, fake_alsa(c.ports));
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(err().substr(0, c.message.size()), c.message) << c.what;
    }
}

// A USB interface unplugged at the idle menu and plugged in again, under its old card number or
// a new one: Check Connection lets the failed handles go, finds the port again by its name and
// finds the S612 on it.
TEST_F(RealMidi, AUsbInterfacePluggedInAgainIsFoundAtTheNextConnection) {
    write("connect.txt", std::string(IDLE_SCRIPT) + "key ctrl+a\nwaittext \" CONNECTED AT CH 1 \" 15000\n");
    for (const char* card : {"1", "2"}) {
        test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off"}, {}, path("sim.txt"));
        const std::string alsa =
            "port 1 0 0 io UM-ONE MIDI 1\npeer " + simulator_line() + "\ngone_at 1000\nreplug " + card + "\n";
        const Run r = korvanta({"--headless", "--midi", "alsa:UM-ONE", "--script", path("connect.txt")},
                               fake_alsa(alsa));
        EXPECT_EQ(r.status, 0) << "back as card " << card << ": " << err();
    }
}

// Bytes the kernel dropped in the middle of a dump make the fetch fail rather than store a sample
// with a hole in it.
TEST_F(RealMidi, AnOverrunDuringAFetchFailsIt) {
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off"}, {}, path("sim.txt"));
    const std::string line = simulator_line();
    const std::string alsa = "port 1 0 0 io UM-ONE MIDI 1\npeer " + line + "\n";
    Run r = korvanta({"fetch", "-q", "--no-midi-pacing", "--midi", "alsa:UM-ONE", path("b.612")},
                     fake_alsa(alsa));
    ASSERT_EQ(r.status, 0) << err() << test::read_file(path("sim.txt"));
    fs::remove(path("b.612"));
    r = korvanta({"fetch", "-q", "--no-midi-pacing", "--midi", "alsa:UM-ONE", path("b.612")},
                 fake_alsa(alsa + "xruns 3\n"));
    EXPECT_EQ(r.status, 1) << err();
    EXPECT_FALSE(fs::exists(path("b.612")));
}

}  // namespace

namespace {

long resident_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

// A peer that never stops costs no memory: a device that reads endless zeros, and a simulator fed
// 32 MB of data it never asked for.
TEST_F(RealMidi, AFloodingPeerCostsNoMemory) {
    write("connect.txt", std::string(IDLE_SCRIPT) + "key ctrl+a\nwait 2000\n");
    const Run r = korvanta({"--headless", "--midi", "device:/dev/zero", "--script", path("connect.txt")});
    EXPECT_EQ(r.status, 0) << err();
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    EXPECT_LT(u.ru_maxrss, 512 * 1024) << "KiB at the most";

    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off"}, {}, path("sim.txt"));
    const int fd = open(simulator_line().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(host::make_raw(fd));
    const std::vector<uint8_t> zeros(1 << 16);
    ::write(fd, zeros.data(), zeros.size());
    std::this_thread::sleep_for(200ms);
    const long before = resident_kib(sim.pid());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(::write(fd, zeros.data(), zeros.size()), static_cast<ssize_t>(zeros.size()));
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(resident_kib(sim.pid()) - before, 8 * 1024) << "KiB more after 32 MB";
    close(fd);
}

// MIDI's 31250 baud is no termios constant: it is set as a number, and read back. A
// pseudo-terminal keeps a speed as a serial port does, so it stands in for one here.
TEST(RealMidiLine, AnyBaudIsSetAndReadBack) {
    std::optional<host::Pty> pty = new_pty();
    ASSERT_TRUE(pty);
    const int fd = open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(host::is_pty_slave(fd));
    EXPECT_FALSE(host::is_pty_slave(pty->master));
    for (unsigned baud : {31250u, 38400u, 9600u}) EXPECT_TRUE(host::set_serial_speed(fd, baud)) << baud;
    close(fd);
    close(pty->master);
}
