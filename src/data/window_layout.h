// Builds a stored window's cells at compile time from rows written as they look on the screen:
// one UTF-8 text row and one row of attribute keys a screen row. A row of the wrong width or a
// character outside code page 437 stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/windows.h"

struct AttributeKey {
    char key;
    uint8_t attribute;
};

template <uint16_t W, uint16_t H>
struct WindowCells {
    std::array<uint8_t, W * H * 2> bytes{};

    constexpr WindowImage image() const { return {W, W * H * 2, bytes.data()}; }
};

namespace window_layout {

// Code page 437 from 0x80 up, as Unicode.
constexpr char16_t CP437_HIGH[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

// The arrows among the control codes.
constexpr char16_t CP437_ARROWS[4] = {u'↑', u'↓', u'→', u'←'};
constexpr uint8_t CP437_ARROWS_FIRST = 0x18;
// The triangles pointing right and left among the control codes.
constexpr char16_t CP437_TRIANGLES[2] = {u'►', u'◄'};
constexpr uint8_t CP437_TRIANGLES_FIRST = 0x10;

constexpr uint8_t cp437_of(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
    for (int i = 0; i < 4; ++i)
        if (CP437_ARROWS[i] == c) return static_cast<uint8_t>(CP437_ARROWS_FIRST + i);
    for (int i = 0; i < 2; ++i)
        if (CP437_TRIANGLES[i] == c) return static_cast<uint8_t>(CP437_TRIANGLES_FIRST + i);
    for (int i = 0; i < 128; ++i)
        if (CP437_HIGH[i] == c) return static_cast<uint8_t>(0x80 + i);
    throw "character not in code page 437";
}

// Decodes one UTF-8 character at `s` and moves `s` past it.
constexpr char32_t next_char(const char8_t*& s) {
    const char8_t b = *s++;
    if (b < 0x80) return b;
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) c = (c << 6) | (*s++ & 0x3F);
    return c;
}

constexpr uint8_t attribute_of(char key, const AttributeKey* keys, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (keys[i].key == key) return keys[i].attribute;
    throw "attribute key not in the legend";
}

template <uint16_t W, uint16_t H, typename AttributeAt>
constexpr WindowCells<W, H> build_cells(const char8_t* const (&text)[H], AttributeAt attribute_at) {
    WindowCells<W, H> cells;
    size_t at = 0;
    for (uint16_t r = 0; r < H; ++r) {
        const char8_t* s = text[r];
        for (uint16_t c = 0; c < W; ++c) {
            if (*s == 0) throw "text row too short";
            cells.bytes[at++] = cp437_of(next_char(s));
            cells.bytes[at++] = attribute_at(r, c);
        }
        if (*s != 0) throw "text row too long";
    }
    return cells;
}

}  // namespace window_layout

// Each text row gives W characters; each attribute row gives W keys from `legend`.
template <uint16_t W, uint16_t H, size_t K>
constexpr WindowCells<W, H> window_cells(const char8_t* const (&text)[H], const char* const (&attributes)[H],
                                         const AttributeKey (&legend)[K]) {
    for (const char* a : attributes)
        if (std::char_traits<char>::length(a) != W) throw "attribute row of the wrong width";
    return window_layout::build_cells<W, H>(text, [&](uint16_t r, uint16_t c) {
        return window_layout::attribute_of(attributes[r][c], legend, K);
    });
}

// The same with one attribute for every cell.
template <uint16_t W, uint16_t H>
constexpr WindowCells<W, H> window_cells(const char8_t* const (&text)[H], uint8_t attribute) {
    return window_layout::build_cells<W, H>(text, [=](uint16_t, uint16_t) { return attribute; });
}
