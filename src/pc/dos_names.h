// Names as DOS shows and compares them: upper-case 8.3 names, stable `~n` aliases for host names
// that are not 8.3, and the blank-padded 11-character form in which wildcards are matched.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Only a-z change: DOS folds no other byte.
std::string upper_case(std::string_view s);

// A name as DOS parses one path component: upper case, the base cut to 8 and the extension to 3
// characters. Null when it cannot be a DOS name (bad character, a second dot, no base).
std::optional<std::string> dos_name_of(std::string_view component);

// The names DOS shows for the entries of one host folder, given in byte order of the host names.
// A name that is already 8.3 stays as it is (upper-cased); the others get aliases numbered in that
// order, so the same folder content always gives the same aliases.
std::vector<std::string> dos_names_for(const std::vector<std::string>& sorted_host_names);

// "PIANO.612" -> "PIANO   612"; a `*` fills the rest of its part with `?`, and what follows it in
// that part is ignored. "." and ".." keep their dots. Null when the text holds a bad character.
using FcbName = std::array<char, 11>;
std::optional<FcbName> fcb_form(std::string_view text);
// `?` in the mask matches any character, the blank padding included.
bool fcb_matches(const FcbName& mask, const FcbName& name);

}  // namespace pc
