#include "host/links/midi_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "host/links/alsa_midi.h"
#include "host/links/device_link.h"
#include "host/links/pty.h"
#include "host/links/stream_link.h"
#include "host/options.h"
#include "support/child_process.h"

namespace {

using Kind = host::MidiChoice::Kind;

TEST(MidiLinks, TheMidiOptionNamesALink) {
    struct Case {
        const char* value;
        bool good;
        Kind kind;
        const char* target;
        bool card;
    };
    // Only the first colon separates kind from target, so alsa:hw:1,0,0 keeps hw:1,0,0 whole. The
    // value none also takes the card out of the machine; a rejected value leaves the defaults, the
    // simulator with a card.
    const Case cases[] = {
        {"sim", true, Kind::Sim, "", true},
        {"none", true, Kind::None, "", false},
        {"alsa:hw:1,0,0", true, Kind::Alsa, "hw:1,0,0", true},
        {"alsa:UM-ONE", true, Kind::Alsa, "UM-ONE", true},
        {"device:/dev/ttyUSB0", true, Kind::Device, "/dev/ttyUSB0", true},
        {"alsa:", false, Kind::Sim, "", true},
        {"device:", false, Kind::Sim, "", true},
        {"serial", false, Kind::Sim, "", true},
        {"", false, Kind::Sim, "", true},
    };
    for (const Case& c : cases) {
        host::MidiChoice choice;
        pc::MachineConfig config;
        const std::string error = host::set_midi(choice, config, c.value);
        EXPECT_EQ(error.empty(), c.good) << c.value;
        EXPECT_EQ(choice.kind, c.kind) << c.value;
        EXPECT_EQ(choice.target, c.target) << c.value;
        EXPECT_EQ(config.mpu401, c.card) << c.value;
    }
}

TEST(MidiLinks, ALinkThatCannotBeOpenedIsOneLineOfError) {
    struct Case {
        const char* midi;
        bool virtual_time;
        const char* sim_sample;
        const char* names;  // found in the error
    };
    const Case cases[] = {
        {"device:/nonexistent/midi", false, "", "/nonexistent/midi"},
        {"device:/dev/null", true, "", "--virtual-time"},
        {"alsa:hw:99,0,0", false, "", "hw:99,0,0"},
        {"alsa:No Such Interface Anywhere", false, "", "No Such Interface Anywhere"},
        {"sim", false, "/nonexistent/A.612", "/nonexistent/A.612"},
    };
    for (const Case& c : cases) {
        host::MidiChoice choice;
        pc::MachineConfig config;
        config.virtual_time = c.virtual_time;
        // The option itself is accepted in each case, so the error has to come from opening the
        // link.
        ASSERT_EQ(host::set_midi(choice, config, c.midi), "");
        choice.sim.sample_file = c.sim_sample;
        const host::OpenedLink opened = host::open_midi_link(choice, config);
        EXPECT_EQ(opened.link, nullptr) << c.midi;
        EXPECT_NE(opened.error.find(c.names), std::string::npos) << opened.error;
        EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
    }
}

TEST(MidiLinks, TheHostOptionsCarryTheCableAndTheSimulatorsSettings) {
    // Values may follow an equals sign or stand as the next argument, and -A, which is not a host
    // option, is passed on to the program.
    const host::ParsedOptions parsed = host::parse_options(
        {"--midi", "none", "--sim-channel=3", "--sim-fault", "garbage", "--no-midi-pacing", "-A"}, "/", {});
    ASSERT_EQ(parsed.error, "");
    const host::HostOptions& o = parsed.options;
    EXPECT_EQ(o.midi.kind, Kind::None);
    EXPECT_FALSE(o.machine.mpu401);
    EXPECT_FALSE(o.machine.midi_pacing);
    EXPECT_EQ(o.midi.sim.channel, 3);
    EXPECT_TRUE(o.midi.sim.faults.garbage);
    EXPECT_EQ(o.program_args.back(), "-A");
    EXPECT_NE(host::parse_options({"--sim-fault", "loud"}, "/", {}).error.find("loud"), std::string::npos);
}

// Before any window opens: one line on standard error and exit status 2.
TEST(MidiLinks, TheProgramRefusesACableItCannotPlugIn) {
    using namespace std::chrono_literals;
    const std::string dir = test::make_temp_dir("korvanta-midi");
    for (const std::string& named : {dir + "/none", std::string("No Such Interface Anywhere")}) {
        // A path becomes a device link and a plain name an ALSA one. The path lies in the fresh
        // folder, where nothing has created it.
        const std::string midi = (named.starts_with('/') ? "device:" : "alsa:") + named;
        test::ChildProcess korvanta({KORVANTA_BINARY, "--midi", midi}, {}, dir + "/out.txt",
                                    dir + "/err.txt");
        EXPECT_EQ(korvanta.wait(30s), 2) << midi;
        const std::string err = test::read_file(dir + "/err.txt");
        EXPECT_NE(err.find(named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    std::filesystem::remove_all(dir);
}

TEST(MidiLinks, TheSimulatorIsTheDefaultAndNoneIsNoLink) {
    host::MidiChoice choice;
    pc::MachineConfig config;
    host::OpenedLink opened = host::open_midi_link(choice, config);
    EXPECT_NE(opened.link, nullptr);
    ASSERT_EQ(host::set_midi(choice, config, "none"), "");
    opened = host::open_midi_link(choice, config);
    // A null link with an empty error means that none was wanted; a failed opening also gives
    // null, but with a text.
    EXPECT_EQ(opened.link, nullptr);
    EXPECT_EQ(opened.error, "");
}

TEST(MidiLinks, PortsAreListedAsAmidiListsThem) {
    const std::vector<host::RawMidiPort> ports = {
        {"hw:1,0,0", true, true, "UM-ONE MIDI 1", 1},
        {"hw:2,0", true, false, "Virtual Raw MIDI", 4},
        {"hw:2,1", false, true, "Out Only", 1},
    };
    EXPECT_EQ(host::format_raw_midi_ports(ports),
              "Dir Device    Name\n"
              "IO  hw:1,0,0  UM-ONE MIDI 1\n"
              "I   hw:2,0    Virtual Raw MIDI (4 subdevices)\n"
              " O  hw:2,1    Out Only\n");
    EXPECT_EQ(host::format_raw_midi_ports({}), "Dir Device    Name\n");
}

// Every byte value crosses a terminal line untouched both ways: no line editing, no signals.
TEST(MidiLinks, ADeviceLinkOnATerminalPassesRawBytes) {
    std::string error;
    std::optional<host::Pty> pty = host::open_pty(error);
    ASSERT_TRUE(pty) << error;
    std::unique_ptr<host::DeviceLink> link = host::DeviceLink::open(pty->slave_path, error);
    ASSERT_NE(link, nullptr) << error;
    // The 256 values include those a terminal acts on in its usual mode, such as 0x03 for
    // interrupt, 0x04 for end of file and 0x11 for restarting output.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);

    // No before_wait follows, so the sends alone must get all 256 bytes out, or the loop below
    // cannot finish.
    for (uint8_t b : all) link->send(b, 0);
    std::vector<uint8_t> at_master(256);
    size_t got = 0;
    // A read may return only part of what was sent, so the pieces are put together; an error or
    // end of file stops the test.
    while (got < all.size()) {
        const ssize_t n = read(pty->master, at_master.data() + got, all.size() - got);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(at_master, all);

    ASSERT_EQ(write(pty->master, all.data(), all.size()), 256);
    std::vector<uint8_t> at_link;
    // The tries are limited, so a missing byte ends in a failed comparison and not in an endless
    // loop.
    for (int i = 0; i < 1000 && at_link.size() < all.size(); ++i) {
        link->receive(at_link, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(at_link, all);

    close(pty->master);  // the line goes: the link gives nothing more and does not fail loudly
    link->send(0xF0, 0);
    at_link.clear();
    link->receive(at_link, 0);
    EXPECT_TRUE(at_link.empty());
}

}  // namespace

namespace {

// A stream that takes bytes only while open, one write call counted each.
class GateStream final : public host::StreamLink {
  public:
    // A closed gate stands for a receiver that takes nothing for now: write_some then answers 0,
    // not an error.
    bool open = true;
    int writes = 0;
    std::vector<uint8_t> taken;

  protected:
    long write_some(const uint8_t* bytes, size_t count) override {
        ++writes;
        if (!open) return 0;
        taken.insert(taken.end(), bytes, bytes + count);
        return static_cast<long>(count);
    }
    long read_some(uint8_t*, size_t) override { return 0; }
    int line_descriptor() const override { return -1; }
    bool reopen() override { return false; }
};

}  // namespace

// Bytes go in bursts: when the machine is about to sleep, or a burst's worth at a time.
TEST(StreamLink, WritesInBurstsNotAByteAWrite) {
    GateStream stream;
    // Seven bytes are below a burst and stay in the link until before_wait sends them in one
    // write.
    for (uint8_t b : {0xF0, 0x47, 0x00, 0x41, 0x20, 0x41, 0xF7}) stream.send(b, 0);
    EXPECT_EQ(stream.writes, 0);
    stream.before_wait();
    EXPECT_EQ(stream.writes, 1);
    EXPECT_EQ(stream.taken.size(), 7u);
    for (int i = 0; i < 6400; ++i) stream.send(0x10, 0);
    // 7 + 6400 = 6407, so the last burst is out without another before_wait. The bound below, 1 +
    // 200 writes, means at least 32 bytes a write on average.
    EXPECT_EQ(stream.taken.size(), 6407u);
    EXPECT_LE(stream.writes, 1 + 6400 / 32);
}

// A stream that stops taking bytes: a wire-second of them waits, then the link is not ready (the
// card turns busy); a byte sent anyway is lost, and the link says so from then on.
TEST(StreamLink, HoldsAWireSecondAtMostAndNeverPassesALostByteOffAsSent) {
    GateStream stream;
    stream.open = false;
    size_t held = 0;
    // The cap at ten times the limit ends the loop even if the link never stops being ready.
    while (stream.ready() && held < 10 * host::StreamLink::WAITING_LIMIT) {
        stream.send(0x10, 0);
        ++held;
    }
    EXPECT_EQ(held, host::StreamLink::WAITING_LIMIT);
    stream.open = true;
    // A single call must drain everything held, after which the link is ready again.
    stream.before_wait();
    EXPECT_EQ(stream.taken.size(), held) << "what waited goes, in order";
    EXPECT_TRUE(stream.ready());

    stream.open = false;
    // Fills the link exactly to its limit, so the next byte is the first with no room.
    for (size_t i = 0; i < host::StreamLink::WAITING_LIMIT; ++i) stream.send(0x20, 0);
    stream.send(0x30, 0);  // past the limit: lost
    stream.open = true;
    stream.before_wait();
    EXPECT_FALSE(stream.ready()) << "a link that lost a byte takes nothing more";
}

namespace {

// A stream with bytes to be read and a count of bytes it says it dropped; its descriptor is a pipe
// that never turns readable (the machine's waits are not run here).
class ScriptedStream final : public host::StreamLink {
  public:
    ScriptedStream() {
        if (pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~ScriptedStream() override {
        close(pipe_[0]);
        close(pipe_[1]);
    }
    std::vector<uint8_t> to_read;
    unsigned long dropped = 0;
    bool open = true;
    std::vector<uint8_t> taken;

  protected:
    long write_some(const uint8_t* bytes, size_t count) override {
        if (!open) return 0;
        taken.insert(taken.end(), bytes, bytes + count);
        return static_cast<long>(count);
    }
    long read_some(uint8_t* bytes, size_t count) override {
        const size_t n = std::min(count, to_read.size());
        std::copy_n(to_read.begin(), n, bytes);
        to_read.erase(to_read.begin(), to_read.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<long>(n);
    }
    int line_descriptor() const override { return pipe_[0]; }
    unsigned long bytes_dropped() override { return std::exchange(dropped, 0); }
    bool reopen() override { return false; }

  private:
    int pipe_[2];
};

std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 128);
    return bytes;
}

}  // namespace

// Before each wait the link takes what the line holds, up to 4096 bytes; while those wait for the
// card it gives no descriptor, so a line left full wakes nobody, and the rest stays on the line.
TEST(StreamLink, TakesTheLineIntoABoundedQueueBeforeEachWait) {
    ScriptedStream stream;
    stream.to_read = counting(10000);
    stream.before_wait();
    EXPECT_EQ(stream.descriptor(), -1) << "full";
    EXPECT_EQ(stream.to_read.size(), 10000u - 4096u);
    std::vector<uint8_t> got;
    stream.receive(got, 0);
    EXPECT_NE(stream.descriptor(), -1) << "room again";
    stream.before_wait();
    stream.receive(got, 0);
    stream.before_wait();
    stream.receive(got, 0);
    EXPECT_EQ(got, counting(10000));
}

// The kernel's count of dropped bytes becomes one F4 after what was read with it, which breaks the
// message the hole is in; in the last place when the queue is full.
TEST(StreamLink, ALossTheLineReportsIsMarkedAfterWhatCameBeforeIt) {
    struct Case {
        size_t read;
        std::vector<uint8_t> expected_tail;
    };
    const Case cases[] = {{100, {99, 0xF4}}, {4096, {126, 0xF4}}, {5000, {126, 0xF4}}};
    for (const Case& c : cases) {
        ScriptedStream stream;
        stream.to_read = counting(c.read);
        stream.dropped = 3;
        stream.before_wait();
        std::vector<uint8_t> got;
        stream.receive(got, 0);
        ASSERT_GE(got.size(), 2u) << c.read;
        EXPECT_EQ(got.size(), std::min<size_t>(c.read + 1, 4096)) << c.read;
        EXPECT_EQ(std::vector<uint8_t>(got.end() - 2, got.end()), c.expected_tail) << c.read;
    }
}

// A line that stops taking bytes inside an exclusive message: the card turns busy, the program
// gives up and its F7 never reaches the link. The next message's F0 is preceded by the F7 the
// receiver needs; a message that only waited for the line and ended itself gets none.
TEST(StreamLink, AMessageLeftOpenByAStalledLineIsEndedBeforeTheNext) {
    struct Case {
        const char* what;
        bool program_ends_it;
        std::vector<uint8_t> after;  // what the link has written after the stalled message's data
        unsigned ended;
    };
    const Case cases[] = {
        {"given up", false, {0xF7, 0xF0, 0x47, 0xF7}, 1},
        {"ended by the program", true, {0xF7, 0xF0, 0x47, 0xF7}, 0},
    };
    for (const Case& c : cases) {
        ScriptedStream stream;
        stream.open = false;
        stream.send(0xF0, 0);
        size_t data = 0;
        while (stream.ready()) {
            stream.send(0x10, 0);
            ++data;
        }
        stream.open = true;
        stream.before_wait();
        if (c.program_ends_it) stream.send(0xF7, 0);
        for (uint8_t b : {0xF0, 0x47, 0xF7}) stream.send(b, 0);
        stream.before_wait();
        ASSERT_EQ(stream.taken.size(), 1 + data + c.after.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(stream.taken.begin() + 1 + static_cast<std::ptrdiff_t>(data),
                                       stream.taken.end()),
                  c.after)
            << c.what;
        EXPECT_EQ(stream.messages_ended(), c.ended) << c.what;
    }
}

// At close a message left open is ended; bytes the line never takes make the drain say so.
TEST(StreamLink, ADrainEndsAnOpenMessageAndTellsBytesThatNeverLeft) {
    ScriptedStream stream;
    for (uint8_t b : {0xF0, 0x47, 0x10}) stream.send(b, 0);
    EXPECT_TRUE(stream.drain(std::chrono::milliseconds(50)));
    EXPECT_EQ(stream.taken, (std::vector<uint8_t>{0xF0, 0x47, 0x10, 0xF7}));
    EXPECT_EQ(stream.messages_ended(), 1u);

    stream.open = false;
    for (uint8_t b : {0xF0, 0x47, 0x10, 0xF7}) stream.send(b, 0);
    EXPECT_FALSE(stream.drain(std::chrono::milliseconds(50)));
    EXPECT_EQ(stream.bytes_waiting(), 4u);
}
