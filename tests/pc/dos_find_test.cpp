/*
 * Checks the DOS directory search over temporary host folders: which entries a mask and attributes
 * select, what the record says of them, and in what order they come. A search starts with
 * dos_find_first and goes on with dos_find_next on the same record, which carries the search's
 * place. The helpers collect a whole search into a list. Tests about selection compare sorted
 * lists, because the order depends on the host; tests about order compare with the host's own
 * listing. Each test needs a live machine before it searches.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/lib/dos.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// Runs a search to its end. The loop stops at the first call that does not return 0, so an empty
// list can mean no match or a failed search; dos_error still holds which. The names keep the order
// of the search.
std::vector<std::string> find_all(const char* mask, uint16_t attributes) {
    std::vector<std::string> names;
    pc::DosFindData data{};
    for (int16_t r = pc::dos_find_first(mask, attributes, &data); r == 0; r = pc::dos_find_next(&data)) {
        names.push_back(data.name);
    }
    return names;
}

// The names a search finds, in byte order: what it finds, whatever order the host lists them in.
std::vector<std::string> found_sorted(const char* mask, uint16_t attributes) {
    std::vector<std::string> names = find_all(mask, attributes);
    std::sort(names.begin(), names.end());
    return names;
}

// The host names of a folder as the host lists it (readdir's order), upper-cased.
std::vector<std::string> host_listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return std::toupper(ch); });
        names.push_back(name);
    }
    return names;
}

// Sets up the folder only. Each test makes its machine as a local, which is gone before the folder
// is removed.
struct DosFind : ::testing::Test {
    test::TempFolder c;
    void SetUp() override {
        c.write("piano.612", "12345");
        c.write("DRUMS.612", "");
        c.write("README", "");
        c.write("notes.txt", "");
        c.write(".hidden.612", "");
        c.write("RO.612", "");
        ::chmod((c.path() / "RO.612").c_str(), 0444);
        c.write("SUB/INNER.612", "");
        c.write("SUB/Deeper/x", "");
    }
};

TEST_F(DosFind, MasksAndAttributesChooseTheEntries) {
    test::TestMachine t(test::drive_c(c));
    using V = std::vector<std::string>;
    // Attributes widen a search: hidden files and folders appear only when asked for, while a
    // read-only file is found even with 0. A mask without a dot matches names without an
    // extension, so "*" finds README and SUB but "*.*" finds everything. The host's dot file shows
    // as hidden under the alias HIDDEN~1.612.
    const struct {
        const char* mask;
        uint16_t attributes;
        V names;
    } cases[] = {
        {"*.612", 0, V{"DRUMS.612", "PIANO.612", "RO.612"}},
        {"*.612", pc::DOS_ATTR_READ_ONLY, V{"DRUMS.612", "PIANO.612", "RO.612"}},
        {"*.612", pc::DOS_ATTR_HIDDEN, V{"DRUMS.612", "HIDDEN~1.612", "PIANO.612", "RO.612"}},
        {"*.*", pc::DOS_ATTR_DIRECTORY, V{"DRUMS.612", "NOTES.TXT", "PIANO.612", "README", "RO.612", "SUB"}},
        {"*", pc::DOS_ATTR_DIRECTORY, V{"README", "SUB"}},
        {"P*.6?2", 0, V{"PIANO.612"}},
        {"*.XYZ", pc::DOS_ATTR_DIRECTORY, V{}},
        // A sub-directory holds "." and ".."; the root holds neither.
        {"SUB\\*.*", pc::DOS_ATTR_DIRECTORY, V{".", "..", "DEEPER", "INNER.612"}},
        {"sub\\*.*", 0, V{"INNER.612"}},
        {"C:\\SUB\\DEEPER\\*.*", pc::DOS_ATTR_DIRECTORY, V{".", "..", "X"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(found_sorted(row.mask, row.attributes), row.names);
        // Running out of entries is how a search ends, so this error is also left after a search
        // that found something.
        EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_NO_MORE_FILES);
    }
    pc::DosFindData data{};
    // A missing folder is told apart from a folder with no match by its error.
    EXPECT_EQ(pc::dos_find_first("NONE\\*.*", 0, &data), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_PATH_NOT_FOUND);
}

TEST_F(DosFind, TheRecordCarriesAttributesSizeAndName) {
    test::TestMachine t(test::drive_c(c));
    const struct {
        const char* mask;
        uint8_t attributes;
        uint32_t size;
    } cases[] = {
        {"PIANO.612", pc::DOS_ATTR_ARCHIVE, 5},
        {"RO.612", pc::DOS_ATTR_ARCHIVE | pc::DOS_ATTR_READ_ONLY, 0},
        {"SUB", pc::DOS_ATTR_DIRECTORY, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mask);
        pc::DosFindData data{};
        // The directory attribute is asked for in every row so that SUB can be found; it does not
        // keep the plain files out.
        ASSERT_EQ(pc::dos_find_first(row.mask, pc::DOS_ATTR_DIRECTORY, &data), 0);
        EXPECT_STREQ(data.name, row.mask);
        EXPECT_EQ(data.attributes, row.attributes);
        EXPECT_EQ(data.size, row.size);
    }
}

// Searches of two records go on side by side; a record that never held a search finds nothing.
TEST_F(DosFind, EachRecordKeepsItsOwnSearch) {
    test::TestMachine t(test::drive_c(c));
    // The host decides the order, so a search run alone supplies the names expected from the
    // interleaved one below.
    const std::vector<std::string> alone = find_all("*.612", 0);
    ASSERT_EQ(alone.size(), 3u);
    pc::DosFindData root{}, sub{}, blank{};
    ASSERT_EQ(pc::dos_find_first("*.612", 0, &root), 0);
    EXPECT_EQ(root.name, alone[0]);
    ASSERT_EQ(pc::dos_find_first("SUB\\*.*", pc::DOS_ATTR_DIRECTORY, &sub), 0);
    EXPECT_STREQ(sub.name, ".");
    ASSERT_EQ(pc::dos_find_next(&root), 0);
    EXPECT_EQ(root.name, alone[1]);
    ASSERT_EQ(pc::dos_find_next(&sub), 0);
    EXPECT_STREQ(sub.name, "..");
    // A zeroed record never went through dos_find_first, and going on with it must fail rather
    // than pick up one of the searches under way.
    EXPECT_EQ(pc::dos_find_next(&blank), -1);
    // Overwrites the place kept in the record, as a program that reuses the memory might. The next
    // call must end the search and not act on the bytes.
    std::fill(std::begin(sub.reserved), std::end(sub.reserved), 0xEE);
    EXPECT_EQ(pc::dos_find_next(&sub), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_NO_MORE_FILES);
}

// DOS gives a directory's entries in the order they stand in it, never sorted: here the order the
// host lists the folder in. Long names keep aliases numbered by the byte order of the host names,
// whatever that listing order.
TEST(DosFindOrder, EntriesComeInTheHostListingsOrder) {
    {
        test::TempFolder c;
        for (const char* name : {"M.612", "B.612", "X.612", "A.612", "Q.612", "D.612", "K.612", "F.612"})
            c.write(name, "");
        test::TestMachine t(test::drive_c(c));
        const std::vector<std::string> listed = host_listing(c.path());
        // A sorted listing could not tell a search that sorts from one that keeps the host's
        // order, so the test stops instead of passing for nothing.
        ASSERT_FALSE(std::is_sorted(listed.begin(), listed.end())) << "the host listed the folder sorted";
        EXPECT_EQ(find_all("*.*", 0), listed);
    }
    test::TempFolder d;
    // The file with b is written first, so aliases numbered by creation order would come out the
    // other way round.
    d.write("long name b.612", "b");
    d.write("long name a.612", "a");
    test::TestMachine t(test::drive_c(d));
    EXPECT_EQ(found_sorted("*.*", 0), (std::vector<std::string>{"LONGNA~1.612", "LONGNA~2.612"}));
    pc::DosFindData data{};
    ASSERT_EQ(pc::dos_find_first("LONGNA~1.612", 0, &data), 0);
    EXPECT_EQ(data.size, 1u);
    // Both files are one byte long, so the size alone does not tell which of them the alias names.
    // Its content does.
    const int16_t handle = pc::dos_open("LONGNA~1.612", 0);
    ASSERT_GE(handle, 0);
    char first = 0;
    EXPECT_EQ(pc::dos_read(handle, &first, 1), 1);
    EXPECT_EQ(first, 'a');
    pc::dos_close(handle);
}

}  // namespace

namespace {

// The place a search goes on from is no 16-bit count: a folder of more than 65 535 entries is found
// to its last.
TEST(DosFindLarge, EveryEntryOfAFolderBeyond65535IsFound) {
    test::TempFolder c;
    for (int i = 0; i < 65540; ++i) {
        char name[16];
        // Five digits for each number make byte order the same as number order, which the checks
        // of the first and last names rely on.
        std::snprintf(name, sizeof name, "%05d.612", i);
        ::close(::open((c.path() / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    test::TestMachine t(test::drive_c(c));
    // 65540 entries go past 65536, where a 16-bit place would wrap to 0 and the search would give
    // its first names again.
    std::vector<std::string> names = find_all("*.612", 0);
    ASSERT_EQ(names.size(), 65540u);
    // Checked before the sort, while the list still has the order of the search.
    EXPECT_EQ(names.back(), host_listing(c.path()).back()) << "the last the host lists";
    std::sort(names.begin(), names.end());
    // Equal names are neighbours only after the sort. The count alone would not show one name
    // found twice and another missed.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name found twice";
    EXPECT_EQ(names.front(), "00000.612");
    EXPECT_EQ(names.back(), "65539.612");
}

}  // namespace
