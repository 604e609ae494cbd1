// Code page 437, the PC's character set, and the UTF-8 the host speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// What the glyph of `code` shows. Code 00h, drawn blank, reads as a space.
char32_t cp437_to_unicode(uint8_t code);
// The code whose glyph shows `c`; none when code page 437 has no such character.
std::optional<uint8_t> unicode_to_cp437(char32_t c);

void append_utf8(std::string& out, char32_t c);
// Malformed sequences become U+FFFD, one a byte.
std::u32string decode_utf8(std::string_view text);

}  // namespace host
