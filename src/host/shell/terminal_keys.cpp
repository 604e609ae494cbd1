#include "host/shell/terminal_keys.h"

#include <string_view>

#include "host/cp437.h"
#include "host/lazy_library.h"

namespace host {

namespace {

struct NamedKey {
    uint8_t scan;
    VTermKey key;
    VTermModifier mod;
};

// Keys whose code has character 00h (or E0h from the enhanced keyboard's own keys): plain, then
// the enhanced keyboard's Ctrl and Alt variants.
constexpr NamedKey NAMED_KEYS[] = {
    {0x48, VTERM_KEY_UP, VTERM_MOD_NONE},     {0x50, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {0x4B, VTERM_KEY_LEFT, VTERM_MOD_NONE},   {0x4D, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {0x47, VTERM_KEY_HOME, VTERM_MOD_NONE},   {0x4F, VTERM_KEY_END, VTERM_MOD_NONE},
    {0x49, VTERM_KEY_PAGEUP, VTERM_MOD_NONE}, {0x51, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {0x52, VTERM_KEY_INS, VTERM_MOD_NONE},    {0x53, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {0x0F, VTERM_KEY_TAB, VTERM_MOD_SHIFT},   {0x94, VTERM_KEY_TAB, VTERM_MOD_NONE},  // Ctrl-Tab
    {0x8D, VTERM_KEY_UP, VTERM_MOD_CTRL},     {0x91, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {0x73, VTERM_KEY_LEFT, VTERM_MOD_CTRL},   {0x74, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {0x77, VTERM_KEY_HOME, VTERM_MOD_CTRL},   {0x75, VTERM_KEY_END, VTERM_MOD_CTRL},
    {0x84, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL}, {0x76, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {0x92, VTERM_KEY_INS, VTERM_MOD_CTRL},    {0x93, VTERM_KEY_DEL, VTERM_MOD_CTRL},
    {0x98, VTERM_KEY_UP, VTERM_MOD_ALT},      {0xA0, VTERM_KEY_DOWN, VTERM_MOD_ALT},
    {0x9B, VTERM_KEY_LEFT, VTERM_MOD_ALT},    {0x9D, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
    {0x97, VTERM_KEY_HOME, VTERM_MOD_ALT},    {0x9F, VTERM_KEY_END, VTERM_MOD_ALT},
    {0x99, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},  {0xA1, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
    {0xA2, VTERM_KEY_INS, VTERM_MOD_ALT},     {0xA3, VTERM_KEY_DEL, VTERM_MOD_ALT},
    {0x01, VTERM_KEY_ESCAPE, VTERM_MOD_ALT},  {0x0E, VTERM_KEY_BACKSPACE, VTERM_MOD_ALT},
    {0x1C, VTERM_KEY_ENTER, VTERM_MOD_ALT},   {0xA6, VTERM_KEY_ENTER, VTERM_MOD_ALT},  // keypad
    {0xA5, VTERM_KEY_TAB, VTERM_MOD_ALT},
};

// Runs of function keys: F1 to F10, then F11 and F12, each plain, with Shift, Ctrl and Alt.
struct FunctionRun {
    uint8_t first_scan;
    int first_key;
    int count;
    VTermModifier mod;
};
constexpr FunctionRun FUNCTION_RUNS[] = {
    {0x3B, 1, 10, VTERM_MOD_NONE}, {0x54, 1, 10, VTERM_MOD_SHIFT}, {0x5E, 1, 10, VTERM_MOD_CTRL},
    {0x68, 1, 10, VTERM_MOD_ALT},  {0x85, 11, 2, VTERM_MOD_NONE},  {0x87, 11, 2, VTERM_MOD_SHIFT},
    {0x89, 11, 2, VTERM_MOD_CTRL}, {0x8B, 11, 2, VTERM_MOD_ALT},
};

// Alt with a key that types gives the key's scan code alone: the keyboard's rows, the digit row
// (whose Alt codes have numbers of their own) and the keypad's signs.
struct KeyRow {
    uint8_t first_scan;
    std::string_view keys;
};
constexpr KeyRow ALT_ROWS[] = {
    {0x10, "qwertyuiop[]"},
    {0x1E, "asdfghjkl;'`"},
    {0x2B, "\\zxcvbnm,./"},
    {0x78, "1234567890-="},
    {0x37, "*"},
    {0x4A, "-"},
    {0x4E, "+"},
    {0xA4, "/"},
};

constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t SCAN_CTRL_2 = 0x03;  // Ctrl-2 (Ctrl-@): the NUL character, with no character byte
constexpr uint8_t ASCII_DEL = 0x7F;    // Ctrl-Backspace's character

bool send_named(VTerm* vt, uint8_t scan) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (k.scan != scan) continue;
        LAZY_CALL(vterm_library, vterm_keyboard_key)(vt, k.key, k.mod);
        return true;
    }
    for (const FunctionRun& run : FUNCTION_RUNS) {
        if (scan < run.first_scan || scan >= run.first_scan + run.count) continue;
        const int n = run.first_key + scan - run.first_scan;
        LAZY_CALL(vterm_library, vterm_keyboard_key)
        (vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), run.mod);
        return true;
    }
    return false;
}

// Alt as a terminal sends it: ESC before the key's character.
void send_alt(VTerm* vt, uint8_t scan) {
    for (const KeyRow& row : ALT_ROWS) {
        if (scan < row.first_scan || scan >= row.first_scan + row.keys.size()) continue;
        LAZY_CALL(vterm_library, vterm_keyboard_unichar)
        (vt, static_cast<uint8_t>(row.keys[scan - row.first_scan]), VTERM_MOD_ALT);
        return;
    }
}

void send_key(VTerm* vt, uint8_t scan) {
    if (scan == SCAN_CTRL_2) {
        LAZY_CALL(vterm_library, vterm_keyboard_unichar)(vt, 0, VTERM_MOD_NONE);
    } else if (!send_named(vt, scan)) {
        send_alt(vt, scan);
    }
}

void send_character(VTerm* vt, uint8_t scan, uint8_t ch) {
    if (ch == '\r') {
        LAZY_CALL(vterm_library, vterm_keyboard_key)(vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    } else if (scan == SCAN_BACKSPACE && ch == '\b') {
        LAZY_CALL(vterm_library, vterm_keyboard_key)(vt, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
    } else if (scan == SCAN_BACKSPACE && ch == ASCII_DEL) {
        // Backspace sends DEL, so its Ctrl variant sends what a terminal sends for it: BS.
        LAZY_CALL(vterm_library, vterm_keyboard_unichar)(vt, '\b', VTERM_MOD_NONE);
    } else {
        // Control bytes go as they are; the rest are code page 437 characters.
        const bool control = ch < 0x20 || ch == ASCII_DEL;
        LAZY_CALL(vterm_library, vterm_keyboard_unichar)
        (vt, control ? ch : cp437_to_unicode(ch), VTERM_MOD_NONE);
    }
}

}  // namespace

void terminal_key(VTerm* vt, uint16_t bios_code) {
    const uint8_t scan = bios_code >> 8;
    const uint8_t ch = bios_code & 0xFF;
    if (bios_code == 0) {
        // Ctrl-Break leaves a zero code: a terminal's break is an interrupt.
        LAZY_CALL(vterm_library, vterm_keyboard_unichar)(vt, 0x03, VTERM_MOD_NONE);
    } else if (ch == 0 || (ch == 0xE0 && scan != 0)) {
        send_key(vt, scan);
    } else {
        send_character(vt, scan, ch);
    }
}

}  // namespace host
