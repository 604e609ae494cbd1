// A subcommand's transfer ends no sooner than its last byte has crossed the wire (320 µs a byte at
// 31250 baud), and a fetch's progress counts every byte that crosses it, both ways.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/subcommand_entry.h"
#include "host/cli/progress.h"
#include "host/links/midi_links.h"
#include "host/links/pty.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// The other end of the cable: takes every byte with the time it has crossed, and never answers.
class StampingLink final : public pc::MidiLink {
  public:
    void send(uint8_t, pc::Nanoseconds at) override { stamps.push_back(at); }
    void receive(std::vector<uint8_t>&, pc::Nanoseconds) override {}
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override { return UINT64_MAX; }
    std::vector<pc::Nanoseconds> stamps;
};

// A far end with its reply ready: each byte with the time it has crossed the wire, which it tells
// as the built-in S612 does, or not, as a line to another process does not.
class ReplyingLink final : public pc::MidiLink {
  public:
    explicit ReplyingLink(std::deque<std::pair<pc::Nanoseconds, uint8_t>> reply, bool tells = true)
        : reply_(std::move(reply)), tells_(tells) {}
    void send(uint8_t, pc::Nanoseconds at) override { stamps.push_back(at); }
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override {
        for (; !reply_.empty() && reply_.front().first <= now; reply_.pop_front())
            out.push_back(reply_.front().second);
    }
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override {
        return reply_.empty() || !tells_ ? UINT64_MAX : reply_.front().first;
    }
    std::vector<pc::Nanoseconds> stamps;

  private:
    std::deque<std::pair<pc::Nanoseconds, uint8_t>> reply_;
    bool tells_;
};

// The machine's time, run ahead of the host's: a wait lasts until the host reaches its end.
class LeadingClock final : public pc::Clock {
  public:
    LeadingClock(pc::Nanoseconds machine, pc::Nanoseconds host) : machine_(machine), host_(host) {}
    pc::Nanoseconds now() const override { return machine_; }
    void charge_call() override {}
    void wait_until(pc::Nanoseconds when) override {
        host_ = std::max(host_, when);
        machine_ = std::max(machine_, host_);
    }
    bool run_ahead_to(pc::Nanoseconds) override { return false; }
    pc::Nanoseconds real_time_to(pc::Nanoseconds when) const override {
        return when > host_ ? when - host_ : 0;
    }
    bool is_virtual() const override { return false; }
    pc::Nanoseconds host() const { return host_; }

  private:
    pc::Nanoseconds machine_;
    pc::Nanoseconds host_;
};

std::string read_all(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The program is done with a send once it has handed the card its last byte; the card still has
// that byte on the wire, and the transfer waits it out.
TEST(TransferFloor, ASendEndsOnceItsLastByteHasCrossedTheWire) {
    test::TempFolder folder;
    test::TestMachine t(test::drive_c(folder));
    StampingLink wire;
    host::Progress progress("send", 64590, host::Progress::Style::Quiet, stderr);
    host::ProgressLink counted(wire, progress, host::ProgressLink::Count::Sent,
                               {320'000, host::ProgressLink::Timing::Machine, t.machine.clock()});
    t.machine.set_midi_link(&counted);
    ASSERT_TRUE(subcommand_start(0));
    ASSERT_EQ(subcommand_send(), 1) << subcommand_reason();
    counted.wait_for_the_wire();
    ASSERT_EQ(wire.stamps.size(), 64590u);
    // The first byte has crossed 320 µs after it went, the last at least 64 589 byte times later.
    EXPECT_GE(wire.stamps.back() - wire.stamps.front(), uint64_t{64589} * 320'000);
    EXPECT_GE(t.machine.clock().now(), wire.stamps.back());
    subcommand_end();
    t.machine.set_midi_link(nullptr);
}

TEST(TransferFloor, AFetchCountsTheBytesBothWaysAndEndsAfterTheLastArrived) {
    test::TempFolder folder;
    test::TestMachine t(test::drive_c(folder));
    host::OpenedLink sim = host::open_midi_link(host::MidiChoice{}, t.machine.config());
    ASSERT_TRUE(sim.link) << sim.error;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> shown(std::tmpfile(), std::fclose);
    host::Progress progress("fetch", 66354, host::Progress::Style::Lines, shown.get());
    host::ProgressLink counted(*sim.link, progress, host::ProgressLink::Count::Both,
                               {320'000, host::ProgressLink::Timing::Machine, t.machine.clock()});
    t.machine.set_midi_link(&counted);
    ASSERT_TRUE(subcommand_start(0));
    const pc::Nanoseconds begun = t.machine.clock().now();
    ASSERT_EQ(subcommand_fetch(), 1) << subcommand_reason();
    counted.wait_for_the_wire();
    progress.finish(true, t.machine.clock().now());
    // 889 bytes out and 65 465 in, one after another: 21.23328 s at the least.
    EXPECT_GE(t.machine.clock().now() - begun, uint64_t{66354} * 320'000);
    const std::string text = read_all(shown.get());
    EXPECT_NE(text.find("fetch: 90 % ("), std::string::npos) << text;
    EXPECT_NE(text.find("fetch: 100 % (66354/66354 bytes, 0:00 left)"), std::string::npos) << text;
    EXPECT_EQ(text.find("fetch: 100 % (66354/66354 bytes", text.find("fetch: 90 %")),
              text.rfind("fetch: 100 %"))
        << "the count reached its total only at the end:\n"
        << text;
    subcommand_end();
    t.machine.set_midi_link(nullptr);
}

// s612sim over a pseudo-terminal: a byte read on an idle line has taken a byte time to arrive, so a
// request is heard no sooner than its last byte could have crossed.
TEST(TransferFloor, APseudoTerminalsBytesArriveAByteTimeAfterTheyAreRead) {
    std::string error;
    const std::optional<host::Pty> pty = host::open_pty(error);
    ASSERT_TRUE(pty) << error;
    const int slave = ::open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    const uint8_t request[] = {0xF0, 0x42, 0xF7};
    ASSERT_EQ(::write(slave, request, sizeof request), 3);
    ::close(slave);
    StampingLink heard;
    pc::VirtualClock clock;
    host::serve_peer(pty->master, heard, 320'000, clock);
    ::close(pty->master);
    EXPECT_EQ(heard.stamps, (std::vector<pc::Nanoseconds>{320'000, 640'000, 960'000}));
}

// A line to a host process brings a whole reply at once, ahead of its wire time: read just after the
// request went, its 39 bytes have still to cross, one after another behind the request's 7. The
// machine ran 27.76 ms ahead of the host while it waited (to its next tick): that lead is the
// machine's, not the wire's. The built-in S612 keeps the machine's time, and hands over only what
// has crossed by then.
TEST(TransferFloor, AReplyReadInOneBurstStillTakesItsWireTime) {
    using Timing = host::ProgressLink::Timing;
    struct Case {
        pc::Nanoseconds byte_time;
        Timing timing;
        pc::Nanoseconds ends_at;  // host time
    };
    const Case cases[] = {{320'000, Timing::Host, 46 * 320'000},
                          {0, Timing::Host, 7 * 320'000},
                          {320'000, Timing::Machine, 30'000'000}};
    for (const Case& c : cases) {
        ReplyingLink far(std::deque<std::pair<pc::Nanoseconds, uint8_t>>(39, {0, 0x10}),
                         c.timing == Timing::Machine);
        LeadingClock clock(30'000'000, 7 * 320'000);
        host::Progress progress("fetch", 46, host::Progress::Style::Quiet, stderr);
        host::ProgressLink counted(far, progress, host::ProgressLink::Count::Both,
                                   {c.byte_time, c.timing, clock});
        for (pc::Nanoseconds i = 1; i <= 7; ++i) counted.send(0x20, 27'760'000 + i * 320'000);
        std::vector<uint8_t> got;
        counted.receive(got, clock.now());
        ASSERT_EQ(got.size(), 39u);
        counted.wait_for_the_wire();
        EXPECT_EQ(clock.host(), c.ends_at) << c.byte_time << " " << static_cast<int>(c.timing);
    }
}

// s612sim sends a reply's end a little ahead of its wire time, so that the program's answer can go
// as the end lands; what comes back is counted from no sooner than the bytes written have crossed.
TEST(TransferFloor, AnAnswerReadBeforeTheReplysEndHasCrossedIsCountedFromThatEnd) {
    struct Case {
        std::deque<std::pair<pc::Nanoseconds, uint8_t>> reply;
        size_t written;  // what the line brings while the clock stands at 0
        std::vector<pc::Nanoseconds> heard;
    };
    const Case cases[] = {
        // The end due 0.96 ms on: it goes at once, and the answer follows it on the wire.
        {{{320'000, 0xF0}, {640'000, 0x01}, {960'000, 0xF7}}, 3, {1'280'000, 1'600'000, 1'920'000}},
        // The end due 10 ms on: it waits; the answer follows what has been written.
        {{{320'000, 0xF0}, {640'000, 0x01}, {10'000'000, 0xF7}}, 2, {960'000, 1'280'000, 1'600'000}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<host::Pty> pty = host::open_pty(error);
        ASSERT_TRUE(pty) << error;
        const int slave = ::open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        ReplyingLink sim(c.reply);
        pc::VirtualClock clock;  // stands still: only what is due within the lead is written
        std::thread serving([&] { host::serve_peer(pty->master, sim, 320'000, clock); });
        std::vector<uint8_t> got;
        while (got.size() < c.written) {
            pollfd p = {slave, POLLIN, 0};
            if (poll(&p, 1, 10'000) <= 0) break;
            uint8_t b[8];
            const ssize_t n = ::read(slave, b, sizeof b);
            if (n <= 0) break;
            got.insert(got.end(), b, b + n);
        }
        EXPECT_EQ(got.size(), c.written);
        const uint8_t answer[] = {0xF0, 0x42, 0xF7};
        EXPECT_EQ(::write(slave, answer, sizeof answer), 3);
        ::close(slave);
        serving.join();
        ::close(pty->master);
        EXPECT_EQ(sim.stamps, c.heard) << c.written;
    }
}

}  // namespace
