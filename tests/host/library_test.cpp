// korvanta library as a user runs it: the built binary over a library of real files made here,
// the catalogue in a file of the test's folder, the contact sheet loaded by a real browser.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/sound_files.h"
#include "support/subcommand_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A .612 file: 32 header bytes `header` on, 32 reserved zeros, the packed store of `sample(i)`.
template <class Sample>
std::string file_612(uint8_t header, Sample sample) {
    std::string file(64, '\0');
    for (int i = 0; i < 32; ++i) file[i] = static_cast<char>(header + i);
    for (int k = 0; k < 32256; k += 2) {
        const int a = sample(k) & 0xFFF, b = sample(k + 1) & 0xFFF;
        file += {static_cast<char>(a & 0xFF), static_cast<char>((a >> 8) << 4 | b >> 8),
                 static_cast<char>(b & 0xFF)};
    }
    return file;
}

// A square wave of half full scale: peak and RMS both -6.02 dBFS.
std::string kick_612() {
    return file_612(0x10, [](int i) { return (i / 50) % 2 ? 2048 + 1024 : 2048 - 1024; });
}
std::string snare_612(int phase = 0) {
    return file_612(0x40,
                    [phase](int i) { return 2048 + static_cast<int>(1500 * std::sin((i + phase) * 0.07)); });
}
// Silence: no level at all.
std::string hat_612() {
    return file_612(0x70, [](int) { return 2048; });
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class Library : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::make_temp_dir("korvanta-library");
        lib_ = dir_ + "/samples";
        fs::create_directories(lib_ + "/old disks/disk 1");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(lib_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string out() const { return test::read_file(dir_ + "/out.txt"); }
    std::string err() const { return test::read_file(dir_ + "/err.txt"); }

    // korvanta with `args`; its exit status.
    int korvanta(std::vector<std::string> args) {
        args.insert(args.begin(), KORVANTA_BINARY);
        test::ChildProcess p(args, {"XDG_DATA_HOME=" + dir_ + "/data"}, dir_ + "/out.txt", dir_ + "/err.txt");
        return p.wait(120s);
    }
    int library(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"library", lib_, "--db", dir_ + "/catalogue.sqlite"};
        args.insert(args.end(), more.begin(), more.end());
        return korvanta(args);
    }
    // The statistics line of the last run.
    std::string stats() const {
        for (const std::string& l : lines_of(err()))
            if (l.starts_with("library: ") && l.find(" files: ") != std::string::npos) return l.substr(9);
        return "(none in: " + err() + ")";
    }
    // The catalogue line of `name` (a path under the library) after the path, "" when there is none.
    std::string line_of(const std::string& name) const {
        const std::string start = lib_ + "/" + name + "  ";
        for (const std::string& l : lines_of(out()))
            if (l.starts_with(start)) return l.substr(start.size());
        return {};
    }
    // The store hash a catalogue line gives.
    static std::string hash_in(const std::string& line) {
        std::istringstream in(line);
        std::string format, hash;
        in >> format >> hash;
        return hash;
    }

    // Three .612 files, the .SYX of two, a WAV of one, an .SMP, a sound file of its own and a
    // broken file, some in nested folders with long names.
    void make_library() {
        put("kick.612", kick_612());
        put("snare.612", snare_612());
        put("hat.612", hat_612());
        put("pad.smp", test::sample_smp(20000));
        put("broken.612", std::string(1200, 'x'));
        ASSERT_EQ(korvanta({"convert", lib_ + "/kick.612", "-o", lib_ + "/old disks/KICK.SYX", "-q"}), 0)
            << err();
        ASSERT_EQ(
            korvanta({"convert", lib_ + "/snare.612", "-o", lib_ + "/old disks/disk 1/snare.syx", "-q"}), 0);
        ASSERT_EQ(korvanta({"convert", lib_ + "/snare.612", "-o", lib_ + "/old disks/disk 1/snare take 2.wav",
                            "-q"}),
                  0);
        const test::SoundSpec stereo{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2};
        ASSERT_TRUE(test::write_sound(lib_ + "/long.wav", stereo, test::sine(440, stereo, 0.5, 88200)));
    }

    std::string dir_, lib_;
};

TEST_F(Library, CataloguesEveryFileByItsContentAndGroupsOneSampleInAnyFormat) {
    make_library();
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "9 files: 9 read (1 unreadable), 0 unchanged, 0 dropped");
    EXPECT_EQ(lines_of(out()).size(), 9u) << out();
    // The square wave's peak and RMS are half full scale.
    EXPECT_EQ(line_of("kick.612").find("612  "), 0u);
    EXPECT_NE(line_of("kick.612").find("peak -6.0 dBFS  rms -6.0 dBFS"), std::string::npos) << out();
    EXPECT_NE(line_of("hat.612").find("peak -inf dBFS  rms -inf dBFS"), std::string::npos) << out();
    EXPECT_EQ(line_of("old disks/KICK.SYX").find("SYX  "), 0u) << out();
    EXPECT_EQ(line_of("pad.smp").find("SMP  "), 0u) << out();
    EXPECT_EQ(line_of("long.wav").find("WAV  "), 0u) << out();
    // Two seconds at 44100 Hz, 64000 values at 32000 Hz: the store takes 32256, 31744 are cut.
    EXPECT_NE(line_of("long.wav").find("44100 Hz 2 ch 2.000 s, 32256 taken, 31744 cut"), std::string::npos)
        << out();
    EXPECT_EQ(line_of("broken.612").find("unreadable: "), 0u) << out();
    // One sample in three formats: the .612, its .SYX and the WAV written from it.
    const std::string snare = hash_in(line_of("snare.612"));
    EXPECT_EQ(snare.size(), 16u);
    EXPECT_EQ(hash_in(line_of("old disks/disk 1/snare.syx")), snare);
    EXPECT_EQ(hash_in(line_of("old disks/disk 1/snare take 2.wav")), snare);
    const std::string kick = hash_in(line_of("kick.612"));
    EXPECT_EQ(hash_in(line_of("old disks/KICK.SYX")), kick);
    EXPECT_NE(kick, snare);

    ASSERT_EQ(library({"--dupes"}), 0) << err();
    EXPECT_EQ(out(), "sample " + kick + ": 2 files\n  " + lib_ + "/kick.612  612\n  " + lib_ +
                         "/old disks/KICK.SYX  SYX\n\nsample " + snare + ": 3 files\n  " + lib_ +
                         "/old disks/disk 1/snare take 2.wav  WAV\n  " + lib_ +
                         "/old disks/disk 1/snare.syx  SYX\n  " + lib_ + "/snare.612  612\n")
        << out();

    ASSERT_EQ(library({"--find", "SNARE"}), 0);
    EXPECT_EQ(lines_of(out()).size(), 3u) << out();
}

// The JSON read back by a JSON parser: every line one object, the keys as documented.
TEST_F(Library, JsonIsOneObjectAFileThatAParserReads) {
    make_library();
    ASSERT_EQ(library({"--json", "-q"}), 0) << err();
    std::ofstream(dir_ + "/check.py") << R"(import json, sys
rows = {}
for line in open(sys.argv[1]):
    o = json.loads(line)
    rows[o["path"].split("/samples/")[1]] = o
print(len(rows))
k, s, w, l, b = rows["kick.612"], rows["old disks/KICK.SYX"], rows["old disks/disk 1/snare take 2.wav"], rows["long.wav"], rows["broken.612"]
print(k["format"], k["size"], k["samples"], k["peak_dbfs"], k["rms_dbfs"], k["error"], k["source_rate"])
print(k["store_hash"] == s["store_hash"], k["settings_hash"] == rows["snare.612"]["settings_hash"])
print(w["format"], w["source_rate"], w["source_channels"], w["source_frames"], w["taken"], w["cut"])
print(l["source_rate"], l["source_channels"], l["source_frames"], l["source_seconds"], l["taken"], l["cut"])
print(b["format"], b["store_hash"], type(b["error"]).__name__, rows["hat.612"]["peak_dbfs"])
)";
    fs::copy_file(dir_ + "/out.txt", dir_ + "/rows.json");
    test::ChildProcess py({"python3", dir_ + "/check.py", dir_ + "/rows.json"}, {}, dir_ + "/py.txt",
                          dir_ + "/py-err.txt");
    ASSERT_EQ(py.wait(30s), 0) << test::read_file(dir_ + "/py-err.txt");
    EXPECT_EQ(test::read_file(dir_ + "/py.txt"),
              "9\n"
              "612 48448 32256 -6.02 -6.02 None None\n"
              "True False\n"
              "WAV 32000 1 32256 32256 0\n"
              "44100 2 88200 2.0 32256 31744\n"
              "None None str None\n");
}

TEST_F(Library, ASecondScanReadsOnlyWhatChangedAndDropsWhatIsGone) {
    make_library();
    ASSERT_EQ(library(), 0) << err();
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "9 files: 0 read (0 unreadable), 9 unchanged, 0 dropped");
    EXPECT_EQ(lines_of(out()).size(), 9u);
    const std::string before = hash_in(line_of("snare.612"));

    // The same size, other samples and a later time: read again, with its new hash.
    put("snare.612", snare_612(10));
    fs::last_write_time(lib_ + "/snare.612", fs::last_write_time(lib_ + "/snare.612") + 5s);
    fs::remove(lib_ + "/hat.612");
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "8 files: 1 read (0 unreadable), 7 unchanged, 1 dropped");
    EXPECT_EQ(lines_of(out()).size(), 8u);
    EXPECT_EQ(line_of("hat.612"), "");
    EXPECT_NE(hash_in(line_of("snare.612")), before);
    EXPECT_EQ(hash_in(line_of("snare.612")).size(), 16u);

    // A folder scanned on its own keeps the rest of the catalogue.
    ASSERT_EQ(korvanta({"library", lib_ + "/old disks", "--db", dir_ + "/catalogue.sqlite"}), 0);
    EXPECT_EQ(stats(), "3 files: 0 read (0 unreadable), 3 unchanged, 0 dropped");
    ASSERT_EQ(library(), 0);
    EXPECT_EQ(stats(), "8 files: 0 read (0 unreadable), 8 unchanged, 0 dropped");
}

// The catalogue's default place, and one file there whatever the scans.
TEST_F(Library, TheCatalogueLivesUnderXdgDataHome) {
    put("kick.612", kick_612());
    ASSERT_EQ(korvanta({"library", lib_}), 0) << err();
    ASSERT_EQ(korvanta({"library", lib_}), 0) << err();
    EXPECT_EQ(stats(), "1 files: 0 read (0 unreadable), 1 unchanged, 0 dropped");
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir_ + "/data/korvanta")) kept.push_back(e.path().filename());
    EXPECT_EQ(kept, std::vector<std::string>{"library.sqlite"});
}

// The readers are chosen by what the files hold, whatever their names say.
TEST_F(Library, FormatsAreKnownByContentNotByName) {
    make_library();
    fs::rename(lib_ + "/old disks/KICK.SYX", lib_ + "/kick dump.bin");
    fs::rename(lib_ + "/hat.612", lib_ + "/hat");
    fs::rename(lib_ + "/long.wav", lib_ + "/long.612");
    fs::rename(lib_ + "/pad.smp", lib_ + "/pad.dat");
    put("more.smp", test::sample_smp(2000) + "more after the trailer");
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(line_of("kick dump.bin").find("SYX  "), 0u) << out();
    EXPECT_EQ(hash_in(line_of("kick dump.bin")), hash_in(line_of("kick.612")));
    EXPECT_EQ(line_of("hat").find("612  "), 0u) << out();
    EXPECT_EQ(line_of("long.612").find("WAV  "), 0u) << out();
    EXPECT_EQ(line_of("pad.dat").find("SMP  "), 0u) << out();
    EXPECT_EQ(line_of("more.smp").find("SMP  "), 0u) << out();
}

// A file deeper in folders than a DOS path reaches (127 characters) is read all the same.
TEST_F(Library, AFileDeeperThanADosPathReachesIsRead) {
    std::string deep = "deep";
    for (int i = 0; i < 15; ++i) deep += "/folder number " + std::to_string(i);
    fs::create_directories(lib_ + "/" + deep);
    put(deep + "/kick.612", kick_612());
    put("kick.612", kick_612());
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "2 files: 2 read (0 unreadable), 0 unchanged, 0 dropped");
    EXPECT_EQ(line_of(deep + "/kick.612").find("612  "), 0u) << out();
    EXPECT_EQ(hash_in(line_of(deep + "/kick.612")), hash_in(line_of("kick.612"))) << out();
}

// A name that is not UTF-8 (a file name's bytes may be anything): each bad sequence is one U+FFFD in
// the JSON and the sheet, valid UTF-8 stays as it is, a control character is escaped.
TEST_F(Library, NamesThatAreNotUtf8AreValidUtf8InTheJsonAndTheSheet) {
    put("bad\xff\xfe.612", kick_612());              // bytes that never start a sequence
    put("cut \xe2\x82x.612", snare_612());           // a sequence cut short
    put("sur\xed\xa0\x80.612", hat_612());           // a surrogate, never valid in UTF-8
    put("\xc3\xbcn\xc3\xaf\x01.612", snare_612(3));  // "ünï", then a control character
    put("end\xf0\x9f\x8e", hat_612());               // cut short at the end of the name
    ASSERT_EQ(library({"--json", "-q"}), 0) << err();
    fs::copy_file(dir_ + "/out.txt", dir_ + "/rows.json");
    const std::string sheet = dir_ + "/sheet";
    ASSERT_EQ(library({"--sheet", sheet, "-q"}), 0) << err();
    std::ofstream(dir_ + "/check.py") << R"(import json, sys
names = sorted(json.loads(line)["path"].split("/samples/")[1] for line in open(sys.argv[1], "rb"))
print(" ".join(ascii(n) for n in names))
page = open(sys.argv[2], "rb").read().decode("utf-8")
print(sum(n in page for n in names))
)";
    test::ChildProcess py({"python3", dir_ + "/check.py", dir_ + "/rows.json", sheet + "/index.html"}, {},
                          dir_ + "/py.txt", dir_ + "/py-err.txt");
    ASSERT_EQ(py.wait(30s), 0) << test::read_file(dir_ + "/py-err.txt");
    EXPECT_EQ(test::read_file(dir_ + "/py.txt"),
              "'bad\\ufffd\\ufffd.612' 'cut \\ufffdx.612' 'end\\ufffd' 'sur\\ufffd\\ufffd\\ufffd.612' "
              "'\\xfcn\\xef\\x01.612'\n"
              "5\n");
}

// A name the scan cannot even look at (a link in a loop, a link to nothing) is listed with its reason.
TEST_F(Library, AFileThatCannotBeLookedAtIsListedWithItsReason) {
    put("kick.612", kick_612());
    fs::create_symlink("loop.612", lib_ + "/loop.612");
    fs::create_symlink("nowhere.612", lib_ + "/gone.612");
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "3 files: 3 read (2 unreadable), 0 unchanged, 0 dropped");
    EXPECT_EQ(line_of("loop.612"), "unreadable: Too many levels of symbolic links") << out();
    EXPECT_EQ(line_of("gone.612"), "unreadable: No such file or directory") << out();
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "3 files: 0 read (0 unreadable), 3 unchanged, 0 dropped");
}

// A walk that cannot reach every file (here a folder deeper than any path can name) fails the scan,
// and the catalogue stays as it was: the files it never reached are not dropped as gone.
TEST_F(Library, AWalkCutShortFailsAndLeavesTheCatalogueAsItWas) {
    put("kick.612", kick_612());
    put("hat.612", hat_612());
    ASSERT_EQ(library(), 0) << err();
    fs::remove(lib_ + "/hat.612");
    fs::create_directories(lib_ + "/deep");
    int fd = open((lib_ + "/deep").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(250, 'd');
    for (int i = 0; i < 18 && fd >= 0; ++i) {  // 18 x 251 characters, more than the 4096 a path takes
        mkdirat(fd, name.c_str(), 0755);
        const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = inner;
    }
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(library(), 1) << err();
    EXPECT_NE(err().find("File name too long; the catalogue is left as it was"), std::string::npos) << err();
    test::ChildProcess rm({"rm", "-rf", lib_ + "/deep"});
    ASSERT_EQ(rm.wait(30s), 0);
    ASSERT_EQ(library(), 0) << err();
    EXPECT_EQ(stats(), "1 files: 0 read (0 unreadable), 1 unchanged, 1 dropped");
}

// Killed at any moment, a scan leaves the catalogue as it was or complete, and the next one works.
TEST_F(Library, AScanKilledMidWayLeavesAUsableCatalogue) {
    for (int i = 0; i < 120; ++i) put("copy" + std::to_string(i) + ".612", snare_612(i));
    ASSERT_EQ(library(), 0) << err();
    for (int delay_ms : {0, 40, 150, 400, 1200}) {
        for (int i = 0; i < 120; i += 3)
            put("copy" + std::to_string(i) + ".612", snare_612(i + delay_ms + 1));
        {
            test::ChildProcess p({KORVANTA_BINARY, "library", lib_, "--db", dir_ + "/catalogue.sqlite", "-q"},
                                 {}, dir_ + "/killed.txt", dir_ + "/killed-err.txt");
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            kill(p.pid(), SIGKILL);
            p.wait(60s);
        }
        ASSERT_EQ(library(), 0) << "killed after " << delay_ms << " ms: " << err();
        EXPECT_EQ(lines_of(out()).size(), 120u) << delay_ms;
        EXPECT_EQ(out().find("unreadable"), std::string::npos) << out();
        ASSERT_EQ(library(), 0);
        EXPECT_EQ(stats(), "120 files: 0 read (0 unreadable), 120 unchanged, 0 dropped") << delay_ms;
    }
}

// Ctrl-C stops a scan with status 130 and nothing written: the next scan reads the files again.
TEST_F(Library, CtrlCStopsTheScanWithTheCatalogueAsItWas) {
    for (int i = 0; i < 400; ++i) put("copy" + std::to_string(i) + ".612", snare_612(i));
    test::ChildProcess p({KORVANTA_BINARY, "library", lib_, "--db", dir_ + "/catalogue.sqlite"}, {},
                         dir_ + "/out.txt", dir_ + "/err.txt");
    // Once the scan shows its progress it is reading.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (err().find("files done") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    kill(p.pid(), SIGINT);
    const int status = p.wait(60s);
    if (status == 0) GTEST_SKIP() << "the scan ended before the signal came";
    EXPECT_EQ(status, 130) << err();
    ASSERT_EQ(library({"-q"}), 0) << err();
    EXPECT_EQ(stats(), "400 files: 400 read (0 unreadable), 0 unchanged, 0 dropped");
}

// Two scans at once both finish, or the second says the catalogue is busy; it is whole after.
TEST_F(Library, TwoScansAtOnceLeaveOneWholeCatalogue) {
    for (int i = 0; i < 60; ++i) put("copy" + std::to_string(i) + ".612", snare_612(i));
    std::vector<std::string> args = {
        KORVANTA_BINARY, "library", lib_, "--db", dir_ + "/catalogue.sqlite", "-q"};
    test::ChildProcess a(args, {}, dir_ + "/a.txt", dir_ + "/a-err.txt");
    test::ChildProcess b(args, {}, dir_ + "/b.txt", dir_ + "/b-err.txt");
    const int sa = a.wait(120s), sb = b.wait(120s);
    for (const auto& [status, name] : {std::pair{sa, "a"}, std::pair{sb, "b"}}) {
        const std::string e = test::read_file(dir_ + "/" + name + "-err.txt");
        EXPECT_TRUE(status == 0 || (status == 1 && e.find("the catalogue is busy") != std::string::npos))
            << e;
    }
    ASSERT_EQ(library(), 0);
    EXPECT_EQ(stats(), "60 files: 0 read (0 unreadable), 60 unchanged, 0 dropped");
    EXPECT_EQ(lines_of(out()).size(), 60u);
}

// Another process holding the catalogue's lock: a scan waits for it, and says the catalogue is
// busy when it is not let go within the scan's 10 s.
TEST_F(Library, AScanWaitsForAnotherHoldingTheCatalogueOrSaysItIsBusy) {
    put("kick.612", kick_612());
    ASSERT_EQ(library(), 0) << err();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/catalogue.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::ChildProcess scan({KORVANTA_BINARY, "library", lib_, "--db", dir_ + "/catalogue.sqlite"}, {},
                                dir_ + "/out.txt", dir_ + "/err.txt");
        std::this_thread::sleep_for(500ms);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(scan.wait(60s), 0) << err();
        EXPECT_EQ(stats(), "1 files: 0 read (0 unreadable), 1 unchanged, 0 dropped");
    }
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(library(), 1);
    EXPECT_NE(err().find("the catalogue is busy"), std::string::npos) << err();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct UsageCase {
    std::vector<std::string> args;
    std::string error;
};

TEST_F(Library, BadCommandLinesAreUsageErrors) {
    const std::string file = lib_ + "/kick.612";
    put("kick.612", kick_612());
    const UsageCase cases[] = {
        {{"library"}, "library: a folder is missing"},
        {{"library", lib_, "--bogus"}, "library: unknown option --bogus"},
        {{"--rate", "16000", "library", lib_}, "library: unknown option --rate"},
        {{"library", lib_, "--dupes", "--json"}, "library: give one of --dupes, --find, --json and --sheet"},
        {{"library", lib_, "--find"}, "--find needs a value"},
        {{"library", file}, "library: " + file + ": not a folder"},
        {{"library", dir_ + "/none"}, "library: " + dir_ + "/none: not a folder"},
        {{"library", lib_, "--sheet", dir_}, "library: --sheet " + dir_ + " would hold the folder " + lib_},
    };
    for (const UsageCase& c : cases) {
        EXPECT_EQ(korvanta(c.args), 2) << c.error;
        EXPECT_NE(err().find("korvanta: " + c.error), std::string::npos) << err();
    }
    EXPECT_EQ(korvanta({"library", "--help"}), 0);
    EXPECT_EQ(out().rfind("Usage: korvanta library DIR...", 0), 0u) << out();
}

// A file of another kind given as the catalogue is refused, left as it was.
TEST_F(Library, ACatalogueThatIsNoDatabaseIsRefusedAndKept) {
    put("kick.612", kick_612());
    std::ofstream(dir_ + "/notes.txt") << "my notes, not a database\n";
    EXPECT_EQ(korvanta({"library", lib_, "--db", dir_ + "/notes.txt"}), 1);
    EXPECT_NE(err().find("notes.txt: "), std::string::npos) << err();
    EXPECT_EQ(test::read_file(dir_ + "/notes.txt"), "my notes, not a database\n");
}

// A sheet made again keeps the files of the samples it had, named by their hash, and follows the
// catalogue: a sample that is gone has no card. Nothing is left in its work folder.
TEST_F(Library, ASheetMadeAgainKeepsItsFilesAndFollowsTheCatalogue) {
    put("kick.612", kick_612());
    put("hat.612", hat_612());
    const std::string sheet = dir_ + "/sheet";
    ASSERT_EQ(library({"--sheet", sheet}), 0) << err();
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(sheet)) made.push_back(e.path().filename());
    std::sort(made.begin(), made.end());
    ASSERT_EQ(made.size(), 5u);  // index.html and a picture and a preview a sample
    EXPECT_EQ(made.back(), "index.html");
    // The picture of kick's card, as the first page names it.
    const std::string first = test::read_file(sheet + "/index.html");
    const size_t src = first.find("src=\"", first.find("<h2>kick.612</h2>")) + 5;
    const std::string picture = sheet + "/" + first.substr(src, first.find('"', src) - src);
    ASSERT_TRUE(fs::exists(picture)) << picture;
    const auto written = fs::last_write_time(picture);
    fs::remove(lib_ + "/hat.612");
    ASSERT_EQ(library({"--sheet", sheet}), 0) << err();
    const std::string page = test::read_file(sheet + "/index.html");
    EXPECT_NE(page.find("<h2>kick.612</h2>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<h2>hat.612</h2>"), std::string::npos) << page;
    EXPECT_EQ(fs::last_write_time(picture), written);
    EXPECT_FALSE(fs::exists(sheet + "/.writing"));
}

// A sheet that cannot be finished leaves nothing half made in its work folder.
TEST_F(Library, ASheetThatFailsLeavesNoWorkFiles) {
    put("kick.612", kick_612());
    const std::string sheet = dir_ + "/sheet";
    fs::create_directories(sheet + "/index.html/in the way");
    EXPECT_EQ(library({"--sheet", sheet, "-q"}), 1) << err();
    EXPECT_NE(err().find(sheet + "/index.html: "), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(sheet + "/.writing"));
}

// The contact sheet in headless Chromium, from disk: a copy of the page with a probe script that
// reports what the browser made of it once the first preview's length is known.
TEST_F(Library, TheContactSheetLoadsInABrowser) {
    if (!test::on_path("chromium")) GTEST_SKIP() << "no chromium on PATH (tools/packages.sh installs it)";
    make_library();
    ASSERT_EQ(library({"--sheet", dir_ + "/sheet/"}), 0) << err();
    EXPECT_EQ(out(), dir_ + "/sheet/index.html\n");
    // kick, long, pad, snare and hat: five samples, the names in order, the duplicates on one card.
    const std::string page = test::read_file(dir_ + "/sheet/index.html");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    const std::vector<std::string> order = {"<h2>hat.612", "<h2>kick.612", "<h2>long.wav", "<h2>pad.smp",
                                            "<h2>snare take 2.wav"};
    size_t at = 0;
    for (const std::string& h : order) {
        const size_t found = page.find(h, at);
        EXPECT_NE(found, std::string::npos) << h << "\n" << page;
        at = found == std::string::npos ? at : found;
    }
    std::string probed = page;
    probed.insert(probed.rfind("</body>"), R"(<script>
window.addEventListener('load', () => {
  const a = document.querySelector('audio');
  const done = () => {
    const out = document.createElement('pre');
    out.id = 'probe';
    out.textContent = document.querySelectorAll('.card').length + ' cards; ' +
      [...document.images].map(i => i.naturalWidth + 'x' + i.naturalHeight).join(' ') +
      '; audio ' + a.duration + ' s';
    document.body.appendChild(out);
  };
  if (a.readyState >= 1) done();
  else { a.addEventListener('loadedmetadata', done); a.addEventListener('error', done); }
});
</script>
)");
    std::ofstream(dir_ + "/sheet/probe.html") << probed;
    std::vector<std::string> args = {"chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + dir_ + "/browser",
                                     "--virtual-time-budget=10000",
                                     "--dump-dom",
                                     "file://" + dir_ + "/sheet/probe.html"};
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    test::ChildProcess browser(args, {}, dir_ + "/dom.txt", dir_ + "/browser.txt");
    ASSERT_EQ(browser.wait(60s), 0) << test::read_file(dir_ + "/browser.txt");
    const std::string dom = test::read_file(dir_ + "/dom.txt");
    // The band of the 350-line screen the view draws in, rows 56 to 323; 32256 samples at 32000 Hz.
    EXPECT_NE(
        dom.find("<pre id=\"probe\">5 cards; 640x268 640x268 640x268 640x268 640x268; audio 1.008 s</pre>"),
        std::string::npos)
        << dom.substr(dom.find("<pre") == std::string::npos ? 0 : dom.find("<pre"));
}

}  // namespace
