/*
 * Drives a simulated S612 sampler the way a host program would: request bytes go in with a time,
 * reply bytes come out and are compared with the exact wire format. Small builders make the
 * requests and headers, converse() carries one exchange, and samples_of() turns a wave reply back
 * into samples. Simulators are local to a test or a table row, but within one the order of
 * exchanges matters, since the read position and the memory persist. The last test starts the
 * stand-alone program and asks it the same question over a pseudo-terminal.
 */
#include "s612sim/s612_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/links/device_link.h"
#include "s612sim/sim_memory.h"
#include "s612sim/sim_options.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using s612sim::S612Sim;
using s612sim::SimOptions;
using s612sim::WAVE_SAMPLES;

// As a receive time this lies beyond any delay or pacing used here, so one call takes out
// everything that is queued.
constexpr pc::Nanoseconds LATER = UINT64_MAX - 1;

// The sample a fresh simulator holds: 1900 steps about the zero line, 128 samples a cycle, decaying
// by e^-4 over the whole. Every sample counts, each by its own weight.
TEST(S612Sim, HoldsADecayingToneFromTheStart) {
    const s612sim::SimMemory tone = s612sim::decaying_tone();
    EXPECT_EQ(tone.samples[0], 2048);
    // A quarter cycle in: 1900 * e^(-4 * 32 / 32256) is about 1892, and 2048 + 1892 = 3940. Sample
    // 16000 is exactly 125 cycles in, so it is back on the zero line.
    EXPECT_EQ(tone.samples[32], 3940);
    EXPECT_EQ(tone.samples[96], 170);
    EXPECT_EQ(tone.samples[1000], 497);
    EXPECT_EQ(tone.samples[16000], 2048);
    EXPECT_EQ(tone.samples[32255], 2046);
    int64_t sum = 0, weighted = 0;
    for (size_t i = 0; i < WAVE_SAMPLES; ++i) {
        sum += tone.samples[i];
        // The weights run from 1 to 977 and repeat. Two unequal samples that trade places leave
        // the plain sum alone but change this one, unless their weights are equal. The total does
        // not fit in 32 bits.
        weighted += static_cast<int64_t>(tone.samples[i]) * static_cast<int64_t>(i % 977 + 1);
    }
    EXPECT_EQ(sum, 66098236);
    EXPECT_EQ(weighted, 32306144356);
}

// cc is the channel less one, so channel 3 is asked with 2. The fourth byte tells a first request
// (0x41) from a follow-up (0x42) and from data (0x44 in header()); the sixth is the kind, 0x41 for
// settings and 0x21 for the wave.
Bytes settings_request(uint8_t cc) {
    return {0xF0, 0x47, cc, 0x41, 0x20, 0x41, 0xF7};
}
Bytes wave_request(uint8_t cc) {
    return {0xF0, 0x47, cc, 0x41, 0x20, 0x21, 0xF7};
}
// Asks for the block after the one last sent. A simulator that has sent none yet still answers
// with a full block, and there is no such form for settings.
Bytes next_request(uint8_t cc) {
    return {0xF0, 0x47, cc, 0x42, 0x20, 0x21, 0xF7};
}
// Replies from the simulator and dumps sent to it open with the same six bytes; the data pairs and
// a closing 0xF7 follow.
Bytes header(uint8_t cc, uint8_t kind) {
    return {0xF0, 0x47, cc, 0x44, 0x20, kind};
}

// Hands `bytes` to the simulator at `at` and takes its whole answer.
Bytes converse(S612Sim& sim, const Bytes& bytes, pc::Nanoseconds at = 0) {
    for (uint8_t b : bytes) sim.send(b, at);
    Bytes reply;
    sim.receive(reply, LATER);
    return reply;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The data bytes of a wave block, decoded.
std::vector<uint16_t> samples_of(const Bytes& block) {
    std::vector<uint16_t> out;
    // Data starts after the six header bytes, and i + 2 < size keeps the closing 0xF7 out. In a
    // 519-byte reply the last pair is at 516 and 517; a 7-byte empty block gives no samples.
    for (size_t i = 6; i + 2 < block.size(); i += 2)
        out.push_back(s612sim::decode_sample(block[i], block[i + 1]));
    return out;
}

// The option counts channels from 1, unlike the cc byte in the messages.
SimOptions on_channel(int channel) {
    SimOptions o;
    o.channel = channel;
    return o;
}

// Every row gets a fresh simulator on channel 3, which answers to cc 2. A settings reply is 6
// header bytes, 32 settings of two bytes and 0xF7, 71 in all; a default wave block is 6 + 256 * 2
// + 1 = 519. A malformed or foreign request gets silence, not an error reply, while 0xF8 clocks
// inside a request do not spoil it.
TEST(S612Sim, AnswersEachRequestFormOnItsChannelOnly) {
    struct Case {
        const char* what;
        Bytes request;
        Bytes reply_header;  // empty: no reply at all
        size_t reply_bytes;
    };
    const Case cases[] = {
        {"settings", settings_request(2), header(2, 0x41), 71},
        {"first wave block", wave_request(2), header(2, 0x21), 6 + 512 + 1},
        {"next wave block", next_request(2), header(2, 0x21), 6 + 512 + 1},
        {"settings on channel 1", settings_request(0), {}, 0},
        {"wave on channel 9", wave_request(8), {}, 0},
        {"another device byte", {0xF0, 0x47, 2, 0x41, 0x21, 0x41, 0xF7}, {}, 0},
        {"next settings is no form", {0xF0, 0x47, 2, 0x42, 0x20, 0x41, 0xF7}, {}, 0},
        {"cut short by a new message", {0xF0, 0x47, 2, 0x41, 0x20, 0x41, 0xF0, 0xF7}, {}, 0},
        {"a data byte before the end", {0xF0, 0x47, 2, 0x41, 0x20, 0x41, 0x00, 0xF7}, {}, 0},
        {"timing clocks inside", {0xF0, 0x47, 0xF8, 2, 0x41, 0x20, 0xF8, 0x41, 0xF7}, header(2, 0x41), 71},
    };
    for (const Case& c : cases) {
        S612Sim sim(on_channel(3));
        const Bytes reply = converse(sim, c.request);
        EXPECT_EQ(reply.size(), c.reply_bytes) << c.what;
        // Rows that expect silence are done here; the checks below take six bytes from the front
        // of the reply.
        if (c.reply_header.empty()) continue;
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 6), c.reply_header) << c.what;
        EXPECT_EQ(reply.back(), 0xF7) << c.what;
        // The log keeps the raw bytes, so the clocks that are ignored within a request still show
        // up in it.
        EXPECT_EQ(sim.received(), c.request) << c.what;
        EXPECT_EQ(sim.sent(), reply) << c.what;
    }
}

TEST(S612Sim, EncodesSettingsAndSamplesAsTheWireCarriesThem) {
    s612sim::SimMemory memory{};
    // A setting travels as its low seven bits, then its top bit: 0xC3 becomes 43 01 and 0x7F
    // becomes 7F 00. The split is needed because MIDI data bytes must stay below 0x80.
    memory.settings[0] = 0xC3;
    memory.settings[31] = 0x7F;
    // A 12-bit sample travels as its low five bits shifted up by two, then its high seven bits.
    // For 0xABC the low five are 0x1C, sent as 0x70, and the high seven are 0x55.
    const uint16_t samples[] = {0xABC, 0x800, 0xFFF, 0x000, 0x123};
    std::copy(std::begin(samples), std::end(samples), memory.samples.begin());
    S612Sim sim({}, memory);

    const Bytes settings = converse(sim, settings_request(0));
    EXPECT_EQ(Bytes(settings.begin() + 6, settings.begin() + 10), (Bytes{0x43, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Bytes(settings.end() - 3, settings.end()), (Bytes{0x7F, 0x00, 0xF7}));

    const Bytes wave = converse(sim, wave_request(0));
    EXPECT_EQ(Bytes(wave.begin() + 6, wave.begin() + 16),
              (Bytes{0x70, 0x55, 0x00, 0x40, 0x7C, 0x7F, 0x00, 0x00, 0x0C, 0x09}));
}

TEST(S612Sim, HandsOutTheSampleInBlocksOfItsSize) {
    struct Case {
        uint32_t block;
        size_t requests;
        size_t last_block;
    };
    // Blocks of 256 divide 32256 samples evenly into 126. Blocks of 1000 take 32 full ones and a
    // last one of 256, which makes 33 requests.
    for (const Case c : {Case{256, 126, 256}, Case{1000, 33, 256}, Case{WAVE_SAMPLES, 1, WAVE_SAMPLES}}) {
        SimOptions o;
        o.block_samples = c.block;
        S612Sim sim(o);
        std::vector<uint16_t> all = samples_of(converse(sim, wave_request(0)));
        size_t requests = 1;
        size_t last = all.size();
        // The bound of 200 ends the loop should blocks come back empty before the sample is
        // complete; the highest count expected is 126.
        while (all.size() < WAVE_SAMPLES && requests < 200) {
            const std::vector<uint16_t> block = samples_of(converse(sim, next_request(0)));
            all.insert(all.end(), block.begin(), block.end());
            last = block.size();
            ++requests;
        }
        EXPECT_EQ(requests, c.requests) << c.block;
        EXPECT_EQ(last, c.last_block) << c.block;
        EXPECT_TRUE(std::equal(all.begin(), all.end(), sim.memory().samples.begin())) << c.block;
        // Past the end a block is empty; a first request starts over.
        EXPECT_EQ(converse(sim, next_request(0)), concat(header(0, 0x21), {0xF7})) << c.block;
        EXPECT_EQ(samples_of(converse(sim, wave_request(0))).front(), sim.memory().samples[0]) << c.block;
    }
}

TEST(S612Sim, RepliesLeaveAfterTheDelayAtWireSpeedUnlessUnpaced) {
    SimOptions o;
    o.delay_ms = 40;
    S612Sim sim(o);
    const pc::Nanoseconds end = 5 * pc::NS_PER_MS;
    for (uint8_t b : settings_request(0)) sim.send(b, end);
    // A byte has arrived only when it is wholly across, so the first one is due one byte time
    // after the delay, not at its end.
    const pc::Nanoseconds first = end + 40 * pc::NS_PER_MS + s612sim::WIRE_BYTE_TIME;
    EXPECT_EQ(sim.next_arrival(0), first);
    Bytes got;
    sim.receive(got, first - 1);
    EXPECT_TRUE(got.empty());
    // Byte n, counted from 1, arrives at first + (n - 1) byte times. This moment therefore lets 70
    // of the 71 through and leaves the closing 0xF7 for the next check.
    sim.receive(got, first + 69 * s612sim::WIRE_BYTE_TIME);
    EXPECT_EQ(got.size(), 70u);
    EXPECT_EQ(sim.next_arrival(0), first + 70 * s612sim::WIRE_BYTE_TIME);
    // A request while a reply is still going out is answered after it.
    for (uint8_t b : settings_request(0)) sim.send(b, end);
    EXPECT_EQ(sim.next_arrival(0), first + 70 * s612sim::WIRE_BYTE_TIME);
    // receive() appends to the buffer: the 70 bytes already there, the last one of the first reply
    // and the 71 of the second make 142.
    sim.receive(got, LATER);
    EXPECT_EQ(got.size(), 142u);
    // Unpaced, the whole reply is there once the delay is over.
    o.pacing = false;
    S612Sim unpaced(o);
    for (uint8_t b : settings_request(0)) unpaced.send(b, end);
    got.clear();
    // No byte time is added here, unlike in the paced case, and still all 71 bytes must be there.
    unpaced.receive(got, end + 40 * pc::NS_PER_MS);
    EXPECT_EQ(got.size(), 71u);
}

// Each row puts one fault on a fresh simulator. break:N sends N samples and stops without 0xF7, so
// break:100 leaves 6 + 200 bytes and break:0 the bare header. odd adds one data byte, so the data
// no longer splits into pairs. empty strips the data from a wave block but leaves settings whole.
// wrongchannel changes the cc of the reply, to the next channel unless a number is given.
TEST(S612Sim, FaultsBreakItsRepliesAsTold) {
    struct Case {
        const char* fault;
        Bytes request;
        size_t bytes;  // of the reply
        Bytes head;    // its first bytes
        bool ends_in_f7;
    };
    // Precedes the true reply. It contains a message start of its own that closes right after
    // 0x44, so a reader has to discard a stunted message here as well as stray bytes.
    const Bytes garbage = {0x00, 0x47, 0xF8, 0xF0, 0x47, 0x02, 0x44, 0xF7};
    const Case cases[] = {
        {"silent", settings_request(2), 0, {}, false},
        {"silent", wave_request(2), 0, {}, false},
        {"break:100", wave_request(2), 6 + 200, header(2, 0x21), false},
        {"break:0", wave_request(2), 6, header(2, 0x21), false},
        {"odd", wave_request(2), 6 + 513 + 1, header(2, 0x21), true},
        {"empty", wave_request(2), 7, header(2, 0x21), true},
        {"empty", settings_request(2), 71, header(2, 0x41), true},
        {"garbage", settings_request(2), 8 + 71, concat(garbage, header(2, 0x41)), true},
        {"wrongchannel", settings_request(2), 71, header(3, 0x41), true},
        // F8 FE before every fifth byte from the second on: 14 pairs in the settings, 104 in a block.
        {"realtime",
         settings_request(2),
         71 + 2 * 14,
         {0xF0, 0xF8, 0xFE, 0x47, 0x02, 0x44, 0x20, 0x41, 0xF8, 0xFE},
         true},
        {"realtime", wave_request(2), 519 + 2 * 104, {0xF0, 0xF8, 0xFE, 0x47}, true},
        {"wrongchannel:127", wave_request(2), 519, header(0x7F, 0x21), true},
    };
    for (const Case& c : cases) {
        SimOptions o = on_channel(3);
        // add_fault() returns an error text, empty on success. Going on without the fault would
        // only test ordinary replies.
        ASSERT_EQ(s612sim::add_fault(o, c.fault), "");
        S612Sim sim(o);
        const Bytes reply = converse(sim, c.request);
        EXPECT_EQ(reply.size(), c.bytes) << c.fault;
        // Silent rows have an empty head, so the minimum of 1 is what keeps back() from being
        // called on an empty reply. A reply shorter than its head has already failed on its size.
        if (reply.size() < std::max<size_t>(c.head.size(), 1)) continue;
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + static_cast<long>(c.head.size())), c.head) << c.fault;
        EXPECT_EQ(reply.back() == 0xF7, c.ends_in_f7) << c.fault;
    }
}

// break:N counts from the start of the sample, so a later block can be the one that stops.
TEST(S612Sim, ABreakCanFallInANextBlock) {
    SimOptions o;
    ASSERT_EQ(s612sim::add_fault(o, "break:300"), "");
    S612Sim sim(o);
    EXPECT_EQ(samples_of(converse(sim, wave_request(0))).size(), 256u);
    // The first block used up 256 of the 300 samples, so this one carries 44, at two bytes each,
    // and then breaks off.
    const Bytes next = converse(sim, next_request(0));
    EXPECT_EQ(next.size(), 6 + 2 * 44u);
    EXPECT_NE(next.back(), 0xF7);
}

TEST(S612Sim, TakesDumpsIntoItsMemoryAndKeepsThem) {
    S612Sim sim(on_channel(2));
    Bytes settings = header(1, 0x41);
    for (int i = 0; i < 32; ++i) settings.insert(settings.end(), {0x43, 0x01});
    settings.push_back(0xF7);
    Bytes wave = header(1, 0x21);
    for (size_t i = 0; i < WAVE_SAMPLES; ++i) {
        // The pattern climbs by 7 and wraps at 4096, so sample 997 must read back as 6979 % 4096 =
        // 2883. Neighbours differ, which makes a lost or shifted sample visible.
        const auto [first, second] = s612sim::encode_sample(static_cast<uint16_t>(i * 7 % 4096));
        wave.insert(wave.end(), {first, second});
        if (i == 5) wave.push_back(0xF8);  // a timing clock may come between any two bytes
    }
    wave.push_back(0xF7);
    EXPECT_TRUE(converse(sim, concat(settings, wave)).empty());  // dumps are not answered
    for (uint8_t b : sim.memory().settings) EXPECT_EQ(b, 0xC3);
    for (size_t i = 0; i < WAVE_SAMPLES; i += 997) EXPECT_EQ(sim.memory().samples[i], i * 7 % 4096) << i;

    const Bytes reply = converse(sim, settings_request(1));
    EXPECT_EQ(Bytes(reply.begin() + 6, reply.end() - 1), Bytes(settings.begin() + 6, settings.end() - 1));

    // A dump for another channel is not its business.
    Bytes other = header(0, 0x41);
    // These 64 bytes are 32 settings of zero, so settings[0] would turn from 0xC3 to 0 if the dump
    // were taken.
    other.insert(other.end(), 64, 0x00);
    other.push_back(0xF7);
    converse(sim, other);
    EXPECT_EQ(sim.memory().settings[0], 0xC3);
}

// A program that hangs up mid-conversation leaves nothing behind for the next one but the sample.
TEST(S612Sim, AHangUpForgetsTheConversationButKeepsTheMemory) {
    S612Sim sim(on_channel(1));
    Bytes settings = header(0, 0x41);
    for (int i = 0; i < 32; ++i) settings.insert(settings.end(), {0x05, 0x00});
    settings.push_back(0xF7);
    EXPECT_TRUE(converse(sim, settings).empty());

    // The reply is due but not yet collected when the hang-up comes.
    for (uint8_t b : settings_request(0)) sim.send(b, 0);
    sim.hang_up();
    Bytes left;
    sim.receive(left, LATER);
    EXPECT_TRUE(left.empty()) << "a reply to the program that hung up";
    // Half a request, then the hang-up: its rest from the next program is no request.
    const Bytes request = settings_request(0);
    // F0 47 00 41 goes in before the hang-up and 20 41 F7 after it; joined together they would be
    // a complete settings request.
    for (size_t i = 0; i < 4; ++i) sim.send(request[i], 0);
    sim.hang_up();
    EXPECT_TRUE(converse(sim, Bytes(request.begin() + 4, request.end())).empty());
    const Bytes asked = converse(sim, settings_request(0));
    ASSERT_EQ(asked.size(), 71u);
    // Byte 6 carries the low seven bits of the first setting, still 0x05 from the dump before both
    // hang-ups.
    EXPECT_EQ(asked[6], 0x05);
}

TEST(S612Sim, ReadsA612FileAsItsMemory) {
    test::TempFolder folder;
    std::string file(s612sim::SAMPLE_FILE_BYTES, '\0');
    file[0] = '\x5A';
    file[32] = '\x77';  // the rest of the front block is not settings
    // Samples start at byte 64, two to every three bytes, with both top nibbles in the middle
    // byte: 23 14 56 gives 0x123 and 0x456.
    file.replace(64, 3, "\x23\x14\x56");
    folder.write("A.612", file);
    s612sim::SimMemory memory;
    EXPECT_EQ(s612sim::read_sample_file(folder.str() + "/A.612", memory), "");
    EXPECT_EQ(memory.settings[0], 0x5A);
    EXPECT_EQ(memory.settings[31], 0);
    EXPECT_EQ(memory.samples[0], 0x123);
    EXPECT_EQ(memory.samples[1], 0x456);

    // A single missing byte is enough for the file to be refused.
    folder.write("SHORT.612", file.substr(0, file.size() - 1));
    for (const char* bad : {"/SHORT.612", "/MISSING.612"}) {
        SimOptions o;
        o.sample_file = folder.str() + bad;
        std::string error;
        EXPECT_EQ(s612sim::make_sim(o, error), nullptr) << bad;
        // bad + 1 skips the slash, so the message must name the file itself. It must also fit on
        // one line.
        EXPECT_NE(error.find(bad + 1), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SimOptions, AcceptGoodValuesAndRefuseOthers) {
    struct Case {
        const char* option;
        const char* value;
        bool good;
    };
    const Case cases[] = {
        {"sim-channel", "1", true},     {"sim-channel", "9", true},
        {"sim-channel", "0", false},    {"sim-channel", "10", false},
        {"sim-channel", "3x", false},   {"sim-block", "1", true},
        {"sim-block", "32256", true},   {"sim-block", "0", false},
        {"sim-block", "32257", false},  {"sim-delay", "0", true},
        {"sim-delay", "-1", false},     {"sim-sample", "", false},
        {"sim-fault", "silent", true},  {"sim-fault", "break:12", true},
        {"sim-fault", "break:", false}, {"sim-fault", "break", false},
        {"sim-fault", "odd:1", false},  {"sim-fault", "wrongchannel:128", false},
        {"sim-fault", "loud", false},   {"sim-pacing", "on", true},
        {"sim-pacing", "off", true},    {"sim-pacing", "0", false},
    };
    for (const Case& c : cases) {
        const s612sim::SimOption* option = s612sim::find_sim_option(c.option);
        ASSERT_NE(option, nullptr) << c.option;
        SimOptions o;
        // apply() returns an error text that is empty for an accepted value. The rows sit on the
        // edges of the ranges, such as 32256 samples a block against 32257.
        EXPECT_EQ(option->apply(o, c.value).empty(), c.good) << c.option << " " << c.value;
    }
    // The channel the wrong one follows is the one in force when the simulator is made.
    SimOptions o;
    ASSERT_EQ(s612sim::add_fault(o, "wrongchannel"), "");
    ASSERT_EQ(s612sim::set_channel(o, "9"), "");
    S612Sim sim(o);
    // Channel 9 is cc 8, and the channel after it wraps round to cc 0. A wrong channel worked out
    // when the fault was added, on the default channel 1, would give 0x01 instead.
    EXPECT_EQ(converse(sim, settings_request(8))[2], 0x00);
}

// The stand-alone simulator on a real pseudo-terminal, read through the raw device link.
TEST(S612SimProcess, ServesASettingsRequestOverAPseudoTerminal) {
    using namespace std::chrono_literals;
    const std::string dir = test::make_temp_dir("s612sim-pty");
    test::ChildProcess child({S612SIM_BINARY, "--pty", "--once", "--sim-channel", "4"}, {}, dir + "/out.txt");
    ASSERT_TRUE(child.started());
    std::string printed;
    // Allows up to 500 * 10 ms = 5 s. Waiting for the newline, not just for some output, makes
    // sure the device path below is not cut short.
    for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        printed = test::read_file(dir + "/out.txt");
    }
    ASSERT_NE(printed.find('\n'), std::string::npos) << printed;
    std::string error;
    std::unique_ptr<host::DeviceLink> link =
        host::DeviceLink::open(printed.substr(0, printed.find('\n')), error);
    ASSERT_NE(link, nullptr) << error;

    for (uint8_t b : settings_request(3)) link->send(b, 0);
    Bytes reply;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The reply may come in pieces, so it is gathered until all 71 bytes are in; the deadline
    // keeps a lost byte from hanging the test.
    while (reply.size() < 71 && std::chrono::steady_clock::now() < deadline) {
        link->receive(reply, 0);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(reply.size(), 71u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 6), header(3, 0x41));
    const s612sim::SimMemory tone = s612sim::decaying_tone();
    for (size_t i = 0; i < 32; ++i) {
        // Setting i is the pair at 6 + 2i and 7 + 2i, and a simulator started without a sample
        // file holds the built-in tone.
        EXPECT_EQ(s612sim::decode_settings_byte(reply[6 + 2 * i], reply[7 + 2 * i]), tone.settings[i]) << i;
    }
    EXPECT_EQ(reply.back(), 0xF7);
    link.reset();  // the other side closes: with --once the simulator ends by itself
    EXPECT_EQ(child.wait(10s), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
