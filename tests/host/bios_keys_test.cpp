/*
 * Checks how host keys become the 16-bit codes of a PC BIOS, scan code in the high byte and
 * character in the low one. One route feeds SDL events to a translator, which has to combine a
 * key-down with the text event that may follow it; the other goes from key names or single
 * characters to the same codes without any events. The break key is told apart by a flag instead
 * of a code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/bios_keys.h"

namespace {

using host::BiosKey;

// One host event: a key-down (key, layout symbol, modifiers) or a text input.
struct HostEvent {
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode symbol = 0;
    uint16_t mods = 0;
    const char* text = nullptr;
};

HostEvent down(SDL_Scancode key, SDL_Keycode symbol = 0, uint16_t mods = 0) {
    return {key, symbol, mods, nullptr};
}
HostEvent text(const char* t) {
    return {SDL_SCANCODE_UNKNOWN, 0, 0, t};
}

SDL_Event sdl_event(const HostEvent& e) {
    // Zeroed first, so the fields a case does not set, the repeat count among them, are 0 even for
    // a held key.
    SDL_Event event{};
    if (e.text) {
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", e.text);
    } else {
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = e.key;
        event.key.keysym.sym = e.symbol;
        event.key.keysym.mod = e.mods;
    }
    return event;
}

struct TranslationCase {
    const char* what;
    std::vector<HostEvent> events;
    // The codes expected from the whole event sequence, in order; empty when the keys must give
    // nothing.
    std::vector<uint16_t> codes;
};

BiosKey code(uint16_t c) {
    return {c, false};
}

// A printable key sends two events and must still give one code: for a, scan code 0x1E and
// character 0x61 make 0x1E61. With Ctrl the low byte of a letter is its control character, so
// Ctrl-L has 0x0C under scan code 0x26; with Alt, and for function keys and unshifted cursor keys,
// it is 0.
TEST(KeyTranslator, GivesOneBiosCodeAPressAsAPcBiosDoes) {
    const uint16_t SHIFT = KMOD_LSHIFT, CTRL = KMOD_LCTRL, ALT = KMOD_LALT, NUM = KMOD_NUM;
    // The scan code follows the key's place and the character the layout, but Ctrl with a letter
    // follows the letter: on the German layout z in the Y place gives 0x157A, while Ctrl-Z gives
    // 0x2C1A. Characters beyond ASCII take their code page 437 value, so e acute is 0x82. A dead
    // key gives nothing by itself; the e after it carries the composed 0x8A under its own scan
    // code 0x12. Shift and NumLock cancel each other on the keypad, so 8 with both is Up again.
    const TranslationCase cases[] = {
        {"a", {down(SDL_SCANCODE_A, 'a'), text("a")}, {0x1E61}},
        {"Shift-A", {down(SDL_SCANCODE_A, 'a', SHIFT), text("A")}, {0x1E41}},
        {"a held: repeats",
         {down(SDL_SCANCODE_A, 'a'), text("a"), down(SDL_SCANCODE_A, 'a'), text("a")},
         {0x1E61, 0x1E61}},
        {"Shift-1 types the layout's character", {down(SDL_SCANCODE_1, '1', SHIFT), text("!")}, {0x0221}},
        {"Ctrl-L", {down(SDL_SCANCODE_L, 'l', CTRL)}, {0x260C}},
        {"Ctrl-Q", {down(SDL_SCANCODE_Q, 'q', CTRL)}, {0x1011}},
        {"Ctrl-C", {down(SDL_SCANCODE_C, 'c', CTRL)}, {0x2E03}},
        {"Ctrl-Shift-C is Ctrl-C", {down(SDL_SCANCODE_C, 'c', CTRL | SHIFT)}, {0x2E03}},
        {"Alt-F: the text SDL sends after it is not a second key",
         {down(SDL_SCANCODE_F, 'f', ALT), text("f")},
         {0x2100}},
        {"Alt-E", {down(SDL_SCANCODE_E, 'e', ALT)}, {0x1200}},
        {"Alt-M", {down(SDL_SCANCODE_M, 'm', KMOD_RALT)}, {0x3200}},
        {"Alt-1", {down(SDL_SCANCODE_1, '1', ALT)}, {0x7800}},
        {"Enter", {down(SDL_SCANCODE_RETURN)}, {0x1C0D}},
        {"keypad Enter", {down(SDL_SCANCODE_KP_ENTER)}, {0x1C0D}},
        {"Esc", {down(SDL_SCANCODE_ESCAPE)}, {0x011B}},
        {"Backspace", {down(SDL_SCANCODE_BACKSPACE)}, {0x0E08}},
        {"Tab", {down(SDL_SCANCODE_TAB)}, {0x0F09}},
        {"Shift-Tab", {down(SDL_SCANCODE_TAB, 0, SHIFT)}, {0x0F00}},
        {"space once", {down(SDL_SCANCODE_SPACE, ' '), text(" ")}, {0x3920}},
        {"F1", {down(SDL_SCANCODE_F1)}, {0x3B00}},
        {"F10", {down(SDL_SCANCODE_F10)}, {0x4400}},
        {"Shift-F1", {down(SDL_SCANCODE_F1, 0, SHIFT)}, {0x5400}},
        {"Ctrl-F10", {down(SDL_SCANCODE_F10, 0, CTRL)}, {0x6700}},
        {"Alt-F10", {down(SDL_SCANCODE_F10, 0, ALT)}, {0x7100}},
        {"Up", {down(SDL_SCANCODE_UP)}, {0x4800}},
        {"Left", {down(SDL_SCANCODE_LEFT)}, {0x4B00}},
        {"Right", {down(SDL_SCANCODE_RIGHT)}, {0x4D00}},
        {"Down", {down(SDL_SCANCODE_DOWN)}, {0x5000}},
        {"Home", {down(SDL_SCANCODE_HOME)}, {0x4700}},
        {"End", {down(SDL_SCANCODE_END)}, {0x4F00}},
        {"PgUp", {down(SDL_SCANCODE_PAGEUP)}, {0x4900}},
        {"PgDn", {down(SDL_SCANCODE_PAGEDOWN)}, {0x5100}},
        {"Ins", {down(SDL_SCANCODE_INSERT)}, {0x5200}},
        {"Del", {down(SDL_SCANCODE_DELETE)}, {0x5300}},
        {"Shift-Home stays Home", {down(SDL_SCANCODE_HOME, 0, SHIFT)}, {0x4700}},
        {"Ctrl-Home", {down(SDL_SCANCODE_HOME, 0, CTRL)}, {0x7700}},
        {"Ctrl-End", {down(SDL_SCANCODE_END, 0, CTRL)}, {0x7500}},
        {"Ctrl-Left", {down(SDL_SCANCODE_LEFT, 0, CTRL)}, {0x7300}},
        {"Ctrl-Right", {down(SDL_SCANCODE_RIGHT, 0, CTRL)}, {0x7400}},
        {"Ctrl-PgUp", {down(SDL_SCANCODE_PAGEUP, 0, CTRL)}, {0x8400}},
        {"Ctrl-PgDn", {down(SDL_SCANCODE_PAGEDOWN, 0, CTRL)}, {0x7600}},
        // The grey arrows with Shift give the keypad's digits, as the Shift-arrow commands need.
        {"Shift-grey-Up", {down(SDL_SCANCODE_UP, 0, SHIFT)}, {0x4838}},
        {"Shift-grey-Down", {down(SDL_SCANCODE_DOWN, 0, SHIFT)}, {0x5032}},
        {"Shift-grey-Left", {down(SDL_SCANCODE_LEFT, 0, SHIFT)}, {0x4B34}},
        {"Shift-grey-Right", {down(SDL_SCANCODE_RIGHT, 0, SHIFT)}, {0x4D36}},
        {"keypad 8", {down(SDL_SCANCODE_KP_8)}, {0x4800}},
        {"Shift-keypad 8", {down(SDL_SCANCODE_KP_8, 0, SHIFT), text("8")}, {0x4838}},
        {"Shift-keypad 7", {down(SDL_SCANCODE_KP_7, 0, SHIFT)}, {0x4737}},
        {"Shift-keypad .", {down(SDL_SCANCODE_KP_PERIOD, 0, SHIFT)}, {0x532E}},
        {"keypad 8 with NumLock", {down(SDL_SCANCODE_KP_8, 0, NUM), text("8")}, {0x4838}},
        {"Shift-keypad 8 with NumLock", {down(SDL_SCANCODE_KP_8, 0, NUM | SHIFT)}, {0x4800}},
        {"Ctrl-1 gives nothing", {down(SDL_SCANCODE_1, '1', CTRL)}, {}},
        {"F11 gives nothing", {down(SDL_SCANCODE_F11)}, {}},
        {"Alt-Esc gives nothing", {down(SDL_SCANCODE_ESCAPE, 0, ALT)}, {}},
        // A German layout: the key in the US Y place types z; Ctrl with it is Ctrl-Z.
        {"layout: z", {down(SDL_SCANCODE_Y, 'z'), text("z")}, {0x157A}},
        {"layout: Ctrl-Z", {down(SDL_SCANCODE_Y, 'z', CTRL)}, {0x2C1A}},
        {"layout: AltGr-Q types @", {down(SDL_SCANCODE_Q, 'q', KMOD_MODE), text("@")}, {0x1040}},
        {"layout: e acute", {down(SDL_SCANCODE_2, 0xE9), text("\xC3\xA9")}, {0x0382}},
        {"dead key, then e",
         {down(SDL_SCANCODE_GRAVE, 0), down(SDL_SCANCODE_E, 'e'), text("\xC3\xA8")},
         {0x128A}},
        {"text outside code page 437", {down(SDL_SCANCODE_E, 'e', KMOD_MODE), text("\xE2\x82\xAC")}, {}},
    };
    for (const TranslationCase& c : cases) {
        // A fresh translator for each case, so that nothing it remembers from one sequence can
        // colour the next.
        host::KeyTranslator translator;
        std::vector<BiosKey> out;
        for (const HostEvent& e : c.events) translator.feed(sdl_event(e), out);
        std::vector<BiosKey> expected;
        for (uint16_t k : c.codes) expected.push_back(code(k));
        EXPECT_EQ(out, expected) << c.what;
    }
}

TEST(KeyTranslator, CtrlPauseAndCtrlScrollLockAreCtrlBreak) {
    for (SDL_Scancode key : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
        host::KeyTranslator translator;
        std::vector<BiosKey> out;
        // The code is 0 and only the flag is set, so comparing codes alone would not show the
        // break. Right Ctrl is used here, where the cases above hold the left one.
        translator.feed(sdl_event(down(key, 0, KMOD_RCTRL)), out);
        EXPECT_EQ(out, (std::vector<BiosKey>{BiosKey{0, true}}));
    }
}

TEST(KeyNames, NameTheKeysOfScripts) {
    struct Case {
        const char* name;
        BiosKey key;
    };
    // The case of a letter in a name does not matter, so A is still 0x1E61 and only shift+ gives
    // 0x1E41. A kp name means the key without NumLock: kp0 is Ins, 0x5200, and kp8 is Up until
    // shift+ turns it into the digit, 0x4838.
    const Case cases[] = {
        {"a", code(0x1E61)},        {"A", code(0x1E61)},         {"shift+a", code(0x1E41)},
        {"ctrl+l", code(0x260C)},   {"alt+f", code(0x2100)},     {"ctrl+shift+c", code(0x2E03)},
        {"5", code(0x0635)},        {"0", code(0x0B30)},         {"enter", code(0x1C0D)},
        {"esc", code(0x011B)},      {"backspace", code(0x0E08)}, {"tab", code(0x0F09)},
        {"space", code(0x3920)},    {"pgup", code(0x4900)},      {"pgdn", code(0x5100)},
        {"ins", code(0x5200)},      {"del", code(0x5300)},       {"ctrl+home", code(0x7700)},
        {"f1", code(0x3B00)},       {"f10", code(0x4400)},       {"alt+f1", code(0x6800)},
        {"kp0", code(0x5200)},      {"kp8", code(0x4800)},       {"shift+kp8", code(0x4838)},
        {"shift+up", code(0x4838)}, {"shift+kp4", code(0x4B34)}, {"break", BiosKey{0, true}},
    };
    for (const Case& c : cases) {
        const auto press = host::parse_key_name(c.name);
        ASSERT_TRUE(press) << c.name;
        EXPECT_EQ(host::bios_key(*press), c.key) << c.name;
    }
    // Function keys end at f10 and take no leading zero, a modifier must be a known one with a key
    // after it, and trailing letters are not ignored.
    for (const char* unknown : {"f11", "f0", "f01", "kp", "ctrl+", "hyper+a", "enterx", ""}) {
        EXPECT_FALSE(host::parse_key_name(unknown)) << unknown;
    }
    // Parsing and coding fail separately: ctrl+1 is a well-formed name, yet that press has no BIOS
    // code.
    EXPECT_FALSE(host::bios_key(*host::parse_key_name("ctrl+1")));
}

TEST(KeyNames, TypedCharactersTakeTheKeyThatTypesThemOnAUsKeyboard) {
    struct Case {
        char32_t c;
        uint16_t code;
    };
    // The high byte is the key on a US keyboard: 8 and * share 0x09 and differ only in the
    // character, 0x38 and 0x2A. A character with no key there gets scan code 0, so e acute is
    // 0x0082.
    const Case cases[] = {
        {U'a', 0x1E61},  {U'A', 0x1E41}, {U'8', 0x0938}, {U'*', 0x092A},      {U' ', 0x3920},
        {U'\\', 0x2B5C}, {U'|', 0x2B7C}, {U'.', 0x342E}, {U'\u00E9', 0x0082}, {U'\u2502', 0x00B3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::bios_code_for_character(c.c), c.code) << static_cast<int>(c.c);
    // The euro sign has no place in code page 437, so there is no code to give.
    EXPECT_FALSE(host::bios_code_for_character(U'\u20AC'));
}

}  // namespace
