// A terminal drawn on the emulated PC's text screen: libvterm takes what a program writes to it,
// and its cells (characters in code page 437, colours as the sixteen text attributes) and its
// cursor are copied into text-mode memory and the BIOS cursor of page 0; its bell is the PC's.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/machine.h"

namespace host {

class TextTerminal {
  public:
    // `answer` gets what the terminal sends back: keys, and replies to the program's queries.
    TextTerminal(int rows, int cols, std::function<void(std::string_view)> answer);
    ~TextTerminal();
    TextTerminal(const TextTerminal&) = delete;
    TextTerminal& operator=(const TextTerminal&) = delete;

    // Starts with the characters the text screen shows and its cursor, as a DOS program finds the
    // screen; colours start as the terminal's own. Its cursor shape is the shape of a visible cursor.
    void take_screen(pc::Machine& machine);
    void feed(std::string_view bytes);
    void key(uint16_t bios_code);
    // Draws the terminal into the text screen (nothing while the PC is in a graphics mode) and
    // rings the bells it was sent since.
    void show(pc::Machine& machine);

  private:
    static void send(const char* bytes, size_t len, void* self);
    static int set_property(VTermProp prop, VTermValue* value, void* self);
    static int ring(void* self);
    uint16_t cursor_shape() const;
    uint8_t colour(VTermColor c, bool foreground) const;
    uint8_t attribute(const VTermScreenCell& cell) const;

    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    int rows_, cols_;
    std::function<void(std::string_view)> answer_;
    bool cursor_visible_ = true;
    int cursor_kind_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    uint16_t cursor_shape_ = 0x0607;  // of the visible cursor the text screen had
    unsigned bells_ = 0;
};

}  // namespace host
