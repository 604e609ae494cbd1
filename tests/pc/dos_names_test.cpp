/*
 * Pins down how host file names become DOS 8.3 names and how wildcard masks match them. A single
 * component is either parsed into a DOS name or rejected, while a whole folder listing is turned
 * into names together, because an alias depends on the other names in the list. Matching works on
 * a parsed form of both mask and name, so the last test converts each side before comparing them.
 */
#include <gtest/gtest.h>

#include "pc/dos_names.h"

namespace {

TEST(DosNames, ComponentsAreParsedAsDosParsesThem) {
    const struct {
        const char* component;
        const char* name;  // null: no DOS name
    } cases[] = {
        {"piano.612", "PIANO.612"},
        {"Piano.612", "PIANO.612"},
        {"mysample123.wave", "MYSAMPLE.WAV"},  // DOS cuts long parts silently
        {"FILE.", "FILE"},
        {"LONGNA~1.TXT", "LONGNA~1.TXT"},
        {"a.b.c", nullptr},
        {".612", nullptr},
        {"", nullptr},
        {"A*B", nullptr},
        {"two words", nullptr},
        {"x+y", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.component);
        // An empty optional means the component has no DOS name. The value is read after the
        // has_value check, since a rejected component leaves nothing to dereference.
        const std::optional<std::string> name = pc::dos_name_of(row.component);
        if (row.name) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, row.name);
        } else {
            EXPECT_FALSE(name.has_value());
        }
    }
}

TEST(DosNames, HostNamesThatAreNot83GetStableAliases) {
    const struct {
        std::vector<std::string> host;  // in byte order, as a folder listing gives them
        // Each entry answers the host name at the same index, so the result keeps the order and
        // length of the input.
        std::vector<std::string> dos;
    } cases[] = {
        {{"piano.612", "README"}, {"PIANO.612", "README"}},
        {{"longfilename.txt", "longfileother.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        // A name that is 8.3 already keeps it; the alias moves on.
        {{"LONGFI~1.TXT", "longfilename.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        // Two host names that differ only in case.
        {{"A.TXT", "a.txt"}, {"A.TXT", "A~1.TXT"}},
        {{".profile"}, {"PROFIL~1"}},
        {{"my sample.612"}, {"MYSAMP~1.612"}},
        {{"a.b.c"}, {"AB~1.C"}},
        {{"x+y.wav"}, {"X_Y~1.WAV"}},
        {{"file."}, {"FILE~1"}},
        {{"data.json"}, {"DATA~1.JSO"}},
        {{"caf\xc3\xa9.612"}, {"CAF__~1.612"}},
        {{"..."}, {"_~1"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.host.front());
        EXPECT_EQ(pc::dos_names_for(row.host), row.dos);
    }
}

TEST(DosNames, TheTenthAliasGivesUpABaseCharacter) {
    std::vector<std::string> host;
    // The ten names differ in their thirteenth character, past the part an alias keeps, so all
    // compete for the same base.
    for (int i = 0; i < 10; ++i) host.push_back("longfilename" + std::to_string(i) + ".txt");
    const std::vector<std::string> dos = pc::dos_names_for(host);
    EXPECT_EQ(dos[0], "LONGFI~1.TXT");
    EXPECT_EQ(dos[8], "LONGFI~9.TXT");
    // Base, tilde and number must fit in eight characters: LONGFI~9 fills them with a six-letter
    // base, and ~10 leaves room for five letters.
    EXPECT_EQ(dos[9], "LONGF~10.TXT");
}

TEST(DosNames, WildcardsMatchAsInTheElevenCharacterForm) {
    const struct {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "PIANO.612", true},
        {"*.*", "README", true},  // no extension matches too
        {"*.612", "PIANO.612", true},
        {"*.612", "PIANO.SYX", false},
        {"*", "README", true},
        {"*", "PIANO.612", false},  // "*" alone asks for a blank extension
        {"P?ANO.612", "PIANO.612", true},
        {"A?.TXT", "A.TXT", true},        // `?` matches the blank padding
        {"PI*X.612", "PIANO.612", true},  // what follows `*` is ignored
        {"piano.612", "PIANO.612", true},
        {"PIANO.61", "PIANO.612", false},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.612", "..", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.mask) + " " + row.name);
        const std::optional<pc::FcbName> mask = pc::fcb_form(row.mask);
        const std::optional<pc::FcbName> name = pc::fcb_form(row.name);
        // Wildcards and the special names . and .. must parse too, or the match below would
        // dereference an empty optional.
        ASSERT_TRUE(mask && name);
        EXPECT_EQ(pc::fcb_matches(*mask, *name), row.matches);
    }
    // A wildcard elsewhere in the mask does not excuse a bad character or a second dot.
    EXPECT_FALSE(pc::fcb_form("A+B.*").has_value());
    EXPECT_FALSE(pc::fcb_form("A.B.C").has_value());
}

}  // namespace
