// Host keys as a PC BIOS hands them on: scan code in the high byte, character in the low byte,
// with the normal, Shift, Ctrl and Alt variants of a US keyboard.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {
class BiosKeyboard;
}

namespace host {

struct KeyMods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
};

struct KeyPress {
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    KeyMods mods;
};

// What one press gives the machine: a code for the BIOS buffer, or Ctrl-Break.
struct BiosKey {
    uint16_t code = 0;
    bool ctrl_break = false;
    bool operator==(const BiosKey&) const = default;
};

// Gives `key` to the BIOS: into its buffer, or as Ctrl-Break.
void press_bios_key(pc::BiosKeyboard& keyboard, const BiosKey& key);

// The BIOS key of a physical key; none where the BIOS gives nothing (Ctrl-1, Alt-Esc, F11, ...).
std::optional<BiosKey> bios_key(const KeyPress& press);

// A script's key name: "enter", "f1", "kp8", "a", "5", "break", with any of "ctrl+", "alt+",
// "shift+" in front. None for a name it does not know.
std::optional<KeyPress> parse_key_name(std::string_view name);

// The key code that types `c` on a US keyboard; scan code 0 for a character no key types.
// None when code page 437 has no such character.
std::optional<uint16_t> bios_code_for_character(char32_t c);

// Turns the host's key events into exactly one BIOS key a press. A key that types follows the
// host's layout: its character comes from the text input event that SDL sends right after the
// key-down, its scan code from the physical key. Keys that type nothing, and any key with Ctrl or
// Alt held, take their code from the BIOS table at key-down; Ctrl and Alt letters follow the
// letter the layout puts on the key, so a hot key is where its label is.
class KeyTranslator {
  public:
    void feed(const SDL_Event& event, std::vector<BiosKey>& out);
    // A key-down taken by someone else: the text SDL sends after it gives nothing.
    void swallow();

  private:
    void key_down(const SDL_KeyboardEvent& key, std::vector<BiosKey>& out);
    void text_input(const char* text, std::vector<BiosKey>& out);

    // The key that is waiting for its text; a dead key waits in vain and gives nothing.
    std::optional<SDL_Scancode> typing_;
    // The key was taken from the table: the text SDL sends after it must not count again.
    bool swallow_text_ = false;
};

}  // namespace host
