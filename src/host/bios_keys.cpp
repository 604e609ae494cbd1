/*
 * Translates SDL key and text events, key names and single characters into the 16-bit codes a PC
 * BIOS keyboard read returns. Letters get their codes by calculation and other keys from a table;
 * find_row hides the difference from the rest. KeyTranslator splits the work between two events: a
 * key down gives the code at once for control, function and cursor keys, while a plain typing key
 * is only remembered until the text event tells which character the host's layout made of it. Its
 * two members, typing_ and swallow_text_, carry that decision from one event to the next, so
 * events must be fed in the order SDL delivers them.
 */
#include "host/bios_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "host/cp437.h"
#include "pc/bios_keyboard.h"

namespace host {

namespace {

// The kind decides which event yields the code: a Typing key without Ctrl or Alt waits for its
// text event, the others answer on key down.
enum class Kind : uint8_t {
    Typing,  // types a character of the host's layout
    Keypad,  // NumLock swaps its normal and Shift codes
    Fixed,
};

// Each code holds the scan code in the high byte and the character in the low one: 0x0231 is scan
// code 0x02 with '1' (0x31). A low byte of 0 marks a key without a character, such as F1 at
// 0x3B00.
struct KeyRow {
    SDL_Scancode key;
    Kind kind;
    uint16_t normal, shift, ctrl, alt;  // 0: the BIOS gives nothing
};

// Letters in the order of SDL's scancodes, a to z.
constexpr std::array<uint8_t, 26> LETTER_SCANS = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Everything but the letters. Codes the BIOS keeps for its extended service only (Alt-Esc,
// Ctrl-Up, F11, ...) are not given, as the standard read skips them.
// NOTE: Shift with a grey arrow gives the keypad's Shift code (a digit), not the plain arrow:
// many keyboards have no keypad, and the program's Shift-arrow keys are the keypad's.
constexpr KeyRow KEYS[] = {
    {SDL_SCANCODE_1, Kind::Typing, 0x0231, 0x0221, 0, 0x7800},
    {SDL_SCANCODE_2, Kind::Typing, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDL_SCANCODE_3, Kind::Typing, 0x0433, 0x0423, 0, 0x7A00},
    {SDL_SCANCODE_4, Kind::Typing, 0x0534, 0x0524, 0, 0x7B00},
    {SDL_SCANCODE_5, Kind::Typing, 0x0635, 0x0625, 0, 0x7C00},
    {SDL_SCANCODE_6, Kind::Typing, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, Kind::Typing, 0x0837, 0x0826, 0, 0x7E00},
    {SDL_SCANCODE_8, Kind::Typing, 0x0938, 0x092A, 0, 0x7F00},
    {SDL_SCANCODE_9, Kind::Typing, 0x0A39, 0x0A28, 0, 0x8000},
    {SDL_SCANCODE_0, Kind::Typing, 0x0B30, 0x0B29, 0, 0x8100},
    {SDL_SCANCODE_MINUS, Kind::Typing, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, Kind::Typing, 0x0D3D, 0x0D2B, 0, 0x8300},
    {SDL_SCANCODE_LEFTBRACKET, Kind::Typing, 0x1A5B, 0x1A7B, 0x1A1B, 0},
    {SDL_SCANCODE_RIGHTBRACKET, Kind::Typing, 0x1B5D, 0x1B7D, 0x1B1D, 0},
    {SDL_SCANCODE_BACKSLASH, Kind::Typing, 0x2B5C, 0x2B7C, 0x2B1C, 0},
    {SDL_SCANCODE_NONUSHASH, Kind::Typing, 0x2B5C, 0x2B7C, 0x2B1C, 0},
    {SDL_SCANCODE_SEMICOLON, Kind::Typing, 0x273B, 0x273A, 0, 0},
    {SDL_SCANCODE_APOSTROPHE, Kind::Typing, 0x2827, 0x2822, 0, 0},
    {SDL_SCANCODE_GRAVE, Kind::Typing, 0x2960, 0x297E, 0, 0},
    {SDL_SCANCODE_COMMA, Kind::Typing, 0x332C, 0x333C, 0, 0},
    {SDL_SCANCODE_PERIOD, Kind::Typing, 0x342E, 0x343E, 0, 0},
    {SDL_SCANCODE_SLASH, Kind::Typing, 0x352F, 0x353F, 0, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, Kind::Typing, 0x565C, 0x567C, 0, 0},
    {SDL_SCANCODE_SPACE, Kind::Fixed, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDL_SCANCODE_RETURN, Kind::Fixed, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDL_SCANCODE_KP_ENTER, Kind::Fixed, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {SDL_SCANCODE_ESCAPE, Kind::Fixed, 0x011B, 0x011B, 0x011B, 0},
    {SDL_SCANCODE_BACKSPACE, Kind::Fixed, 0x0E08, 0x0E08, 0x0E7F, 0},
    {SDL_SCANCODE_TAB, Kind::Fixed, 0x0F09, 0x0F00, 0, 0},
    {SDL_SCANCODE_F1, Kind::Fixed, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, Kind::Fixed, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, Kind::Fixed, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, Kind::Fixed, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, Kind::Fixed, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, Kind::Fixed, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, Kind::Fixed, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, Kind::Fixed, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, Kind::Fixed, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, Kind::Fixed, 0x4400, 0x5D00, 0x6700, 0x7100},
    // The grey keys give the codes of the keypad with NumLock off.
    {SDL_SCANCODE_UP, Kind::Fixed, 0x4800, 0x4838, 0, 0},
    {SDL_SCANCODE_DOWN, Kind::Fixed, 0x5000, 0x5032, 0, 0},
    {SDL_SCANCODE_LEFT, Kind::Fixed, 0x4B00, 0x4B34, 0x7300, 0},
    {SDL_SCANCODE_RIGHT, Kind::Fixed, 0x4D00, 0x4D36, 0x7400, 0},
    {SDL_SCANCODE_HOME, Kind::Fixed, 0x4700, 0x4700, 0x7700, 0},
    {SDL_SCANCODE_END, Kind::Fixed, 0x4F00, 0x4F00, 0x7500, 0},
    {SDL_SCANCODE_PAGEUP, Kind::Fixed, 0x4900, 0x4900, 0x8400, 0},
    {SDL_SCANCODE_PAGEDOWN, Kind::Fixed, 0x5100, 0x5100, 0x7600, 0},
    {SDL_SCANCODE_INSERT, Kind::Fixed, 0x5200, 0x5200, 0, 0},
    {SDL_SCANCODE_DELETE, Kind::Fixed, 0x5300, 0x5300, 0, 0},
    // The keypad; Alt with its digits (typing a code in decimal) is not modelled.
    {SDL_SCANCODE_KP_7, Kind::Keypad, 0x4700, 0x4737, 0x7700, 0},
    {SDL_SCANCODE_KP_8, Kind::Keypad, 0x4800, 0x4838, 0, 0},
    {SDL_SCANCODE_KP_9, Kind::Keypad, 0x4900, 0x4939, 0x8400, 0},
    {SDL_SCANCODE_KP_4, Kind::Keypad, 0x4B00, 0x4B34, 0x7300, 0},
    {SDL_SCANCODE_KP_5, Kind::Keypad, 0, 0x4C35, 0, 0},
    {SDL_SCANCODE_KP_6, Kind::Keypad, 0x4D00, 0x4D36, 0x7400, 0},
    {SDL_SCANCODE_KP_1, Kind::Keypad, 0x4F00, 0x4F31, 0x7500, 0},
    {SDL_SCANCODE_KP_2, Kind::Keypad, 0x5000, 0x5032, 0, 0},
    {SDL_SCANCODE_KP_3, Kind::Keypad, 0x5100, 0x5133, 0x7600, 0},
    {SDL_SCANCODE_KP_0, Kind::Keypad, 0x5200, 0x5230, 0, 0},
    {SDL_SCANCODE_KP_PERIOD, Kind::Keypad, 0x5300, 0x532E, 0, 0},
    {SDL_SCANCODE_KP_MINUS, Kind::Fixed, 0x4A2D, 0x4A2D, 0, 0},
    {SDL_SCANCODE_KP_PLUS, Kind::Fixed, 0x4E2B, 0x4E2B, 0, 0},
    {SDL_SCANCODE_KP_MULTIPLY, Kind::Fixed, 0x372A, 0x372A, 0, 0},
    {SDL_SCANCODE_KP_DIVIDE, Kind::Fixed, 0x352F, 0x352F, 0, 0},
};

// Relies on SDL numbering the letter scancodes from A to Z without a gap.
bool is_letter(SDL_Scancode key) {
    return key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
}

// Returns a row by value because a letter's row is built on the spot. For C, i is 2 and the scan
// code 0x2E, which gives 0x2E63 normal, 0x2E43 with Shift, 0x2E03 with Ctrl (C is the third
// control character) and 0x2E00 with Alt.
std::optional<KeyRow> find_row(SDL_Scancode key) {
    if (is_letter(key)) {
        const int i = key - SDL_SCANCODE_A;
        const uint16_t scan = LETTER_SCANS[i] << 8;
        return KeyRow{key,
                      Kind::Typing,
                      static_cast<uint16_t>(scan | ('a' + i)),
                      static_cast<uint16_t>(scan | ('A' + i)),
                      static_cast<uint16_t>(scan | (i + 1)),
                      scan};
    }
    const auto it =
        std::find_if(std::begin(KEYS), std::end(KEYS), [&](const KeyRow& r) { return r.key == key; });
    // A key without a row, such as F11 or a bare Shift, ends up giving no code at all.
    if (it == std::end(KEYS)) return std::nullopt;
    return *it;
}

// Ctrl with either key is Break on PC keyboards: Scroll Lock on the older ones, Pause on the
// later. Neither has a row in KEYS, so without Ctrl they give nothing.
bool is_break_key(SDL_Scancode key) {
    return key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_SCROLLLOCK;
}

struct KeyName {
    const char* name;
    SDL_Scancode key;
};

// Names are compared exactly and must stay in lower case here, because parse_key_name lowers its
// input before the search.
constexpr KeyName NAMED_KEYS[] = {
    {"enter", SDL_SCANCODE_RETURN},  {"esc", SDL_SCANCODE_ESCAPE},  {"backspace", SDL_SCANCODE_BACKSPACE},
    {"tab", SDL_SCANCODE_TAB},       {"space", SDL_SCANCODE_SPACE}, {"up", SDL_SCANCODE_UP},
    {"down", SDL_SCANCODE_DOWN},     {"left", SDL_SCANCODE_LEFT},   {"right", SDL_SCANCODE_RIGHT},
    {"home", SDL_SCANCODE_HOME},     {"end", SDL_SCANCODE_END},     {"pgup", SDL_SCANCODE_PAGEUP},
    {"pgdn", SDL_SCANCODE_PAGEDOWN}, {"ins", SDL_SCANCODE_INSERT},  {"del", SDL_SCANCODE_DELETE},
    {"break", SDL_SCANCODE_PAUSE},
};

// SDL orders 1-9 then 0, F1-F10 and the keypad's 1-9 then 0 alike.
SDL_Scancode digit_key(SDL_Scancode one, char digit) {
    // The 0 comes after the 9, so it lies nine places past the 1, while '3' lies two past it.
    return static_cast<SDL_Scancode>(digit == '0' ? one + 9 : one + (digit - '1'));
}

// Expects a name in lower case with its modifiers already removed. The one-character tests come
// before the function keys, so "f" alone is the letter and "f5" the function key.
std::optional<SDL_Scancode> key_by_name(const std::string& name) {
    for (const KeyName& k : NAMED_KEYS) {
        if (name == k.name) return k.key;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (name[0] - 'a'));
    }
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        return digit_key(SDL_SCANCODE_1, name[0]);
    }
    if (name.size() == 3 && name.starts_with("kp") && std::isdigit(static_cast<unsigned char>(name[2]))) {
        return digit_key(SDL_SCANCODE_KP_1, name[2]);
    }
    if (name.starts_with("f") && name.size() >= 2 && name.size() <= 3) {
        const std::string n = name.substr(1);
        // With digits only, and two at most by the length test, std::stoi can neither throw nor
        // overflow.
        if (n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const int f = std::stoi(n);
        // The leading zero is refused so that each key has one spelling: "f1" is accepted, "f01"
        // is not. "f11" and above fall through to no key, as KEYS has no row for them.
        if (f >= 1 && f <= 10 && n[0] != '0') return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f - 1);
    }
    return std::nullopt;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// SDL's masks cover the left and the right key of each pair, so either one counts.
KeyMods mods_of(uint16_t sdl_mods) {
    return {(sdl_mods & KMOD_SHIFT) != 0, (sdl_mods & KMOD_CTRL) != 0, (sdl_mods & KMOD_ALT) != 0,
            (sdl_mods & KMOD_NUM) != 0};
}

// Ctrl and Alt letters follow the letter the host's layout puts on the key.
SDL_Scancode layout_key(SDL_Scancode key, SDL_Keycode symbol) {
    // On a French layout the key in the Q position types 'a', so Ctrl with it becomes Ctrl-A
    // (0x1E01), not Ctrl-Q. A symbol outside a to z, as on a Cyrillic layout, leaves the key at
    // its position.
    if (is_letter(key) && symbol >= 'a' && symbol <= 'z') {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (symbol - 'a'));
    }
    return key;
}

}  // namespace

// Break goes in by a call of its own because it has no key code; key.code is 0 then and must not
// be pressed as one.
void press_bios_key(pc::BiosKeyboard& keyboard, const BiosKey& key) {
    if (key.ctrl_break) {
        keyboard.ctrl_break();
    } else {
        keyboard.press(key.code);
    }
}

std::optional<BiosKey> bios_key(const KeyPress& press) {
    // Tested before the table lookup, which would find no row for these keys and drop the Break.
    if (is_break_key(press.key) && press.mods.ctrl) return BiosKey{0, true};
    const std::optional<KeyRow> row = find_row(press.key);
    if (!row) return std::nullopt;
    // NumLock and Shift cancel each other on the keypad. With NumLock on, keypad 7 gives 0x4737,
    // the digit; with Shift held as well, shift equals swapped and it gives 0x4700, which is Home.
    const bool swapped = row->kind == Kind::Keypad && press.mods.num_lock;
    // Alt wins over Ctrl and Ctrl over Shift, so Ctrl-Shift-F1 gives the Ctrl code 0x5E00.
    const uint16_t code = press.mods.alt                ? row->alt
                          : press.mods.ctrl             ? row->ctrl
                          : press.mods.shift != swapped ? row->shift
                                                        : row->normal;
    if (code == 0) return std::nullopt;
    return BiosKey{code, false};
}

std::optional<KeyPress> parse_key_name(std::string_view name) {
    KeyPress press;
    std::string rest = lower(name);
    // Takes the prefixes off one by one, in whatever order they come: "Shift+Ctrl+F5" and
    // "ctrl+shift+f5" give the same press.
    for (;;) {
        if (rest.starts_with("ctrl+")) {
            press.mods.ctrl = true;
            rest.erase(0, 5);
        } else if (rest.starts_with("alt+")) {
            press.mods.alt = true;
            rest.erase(0, 4);
        } else if (rest.starts_with("shift+")) {
            press.mods.shift = true;
            rest.erase(0, 6);
        } else {
            break;
        }
    }
    const std::optional<SDL_Scancode> key = key_by_name(rest);
    if (!key) return std::nullopt;
    press.key = *key;
    // Break is the Ctrl-Pause of the keyboard, whatever else is held.
    if (press.key == SDL_SCANCODE_PAUSE) press.mods.ctrl = true;
    return press;
}

// Searches for a key that types the character, so that the code carries a believable scan code:
// 'A' gives 0x1E41.
std::optional<uint16_t> bios_code_for_character(char32_t c) {
    const std::optional<uint8_t> code = unicode_to_cp437(c);
    if (!code) return std::nullopt;
    // The main digit row comes before the arrows in SDL's numbering, so '8' is found as 0x0938 and
    // not as the Shift code of the grey Up key, 0x4838.
    for (int k = SDL_SCANCODE_A; k < SDL_NUM_SCANCODES; ++k) {
        const std::optional<KeyRow> row = find_row(static_cast<SDL_Scancode>(k));
        if (!row || row->kind == Kind::Keypad) continue;
        for (const uint16_t candidate : {row->normal, row->shift}) {
            if (candidate != 0 && (candidate & 0xFF) == *code) return candidate;
        }
    }
    // No key types the character, so it goes out with scan code 0, as the BIOS reports one entered
    // with Alt and the keypad.
    return *code;
}

void KeyTranslator::feed(const SDL_Event& event, std::vector<BiosKey>& out) {
    if (event.type == SDL_KEYDOWN) key_down(event.key, out);
    if (event.type == SDL_TEXTINPUT) text_input(event.text.text, out);
}

// Drops the next text event, and with it the remembered key, unless another key goes down first:
// key_down clears the flag.
void KeyTranslator::swallow() {
    typing_.reset();
    swallow_text_ = true;
}

void KeyTranslator::key_down(const SDL_KeyboardEvent& key, std::vector<BiosKey>& out) {
    // Both are cleared on each key down, since the last key may have brought no text event, as a
    // dead key does, and its leftovers would then be applied to this key.
    typing_.reset();
    swallow_text_ = false;
    const SDL_Scancode scancode = key.keysym.scancode;
    const KeyMods mods = mods_of(key.keysym.mod);
    const std::optional<KeyRow> row = find_row(scancode);
    if (row && row->kind == Kind::Typing && !mods.ctrl && !mods.alt) {
        typing_ = scancode;
        return;
    }
    // SDL may still send text for a key answered here: Space gives 0x3920 now, and its " " event
    // would otherwise type a second one.
    swallow_text_ = true;
    if (const auto code = bios_key({layout_key(scancode, key.keysym.sym), mods})) out.push_back(*code);
}

void KeyTranslator::text_input(const char* text, std::vector<BiosKey>& out) {
    if (swallow_text_) {
        // Cleared after one event, so only the text belonging to that key is lost.
        swallow_text_ = false;
        return;
    }
    for (const char32_t c : decode_utf8(text)) {
        const std::optional<uint8_t> code = unicode_to_cp437(c);
        // A character that code page 437 lacks is skipped and does not use up the remembered key.
        if (!code) continue;
        const std::optional<KeyRow> row = typing_ ? find_row(*typing_) : std::nullopt;
        // The scan code is that of the physical key and the character that of the layout: on a
        // German keyboard the key in the Y position types 'z' and gives 0x157A.
        const uint16_t scan = row ? row->normal & 0xFF00 : 0;
        out.push_back({static_cast<uint16_t>(scan | *code), false});
        // Only the first character sent belongs to the key pressed; further ones in the same text
        // go out with scan code 0.
        typing_.reset();
    }
}

}  // namespace host
