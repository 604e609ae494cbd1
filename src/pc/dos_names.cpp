#include "pc/dos_names.h"

#include <algorithm>
#include <map>
#include <set>

namespace pc {

namespace {

char upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// The characters DOS takes in a name besides letters and digits. Bytes above 127 are left out:
// host names carry them as UTF-8, which no DOS code page shows.
bool valid_char(char ch) {
    ch = upper(ch);
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(ch) != std::string_view::npos;
}

bool all_valid(std::string_view s) {
    return std::all_of(s.begin(), s.end(), valid_char);
}

// One part of an alias: blanks and dots dropped, bad characters turned into '_'.
std::string alias_part(std::string_view s, size_t width) {
    std::string out;
    for (char ch : s) {
        if (out.size() == width) break;
        if (ch == ' ' || ch == '.') continue;
        out += valid_char(ch) ? upper(ch) : '_';
    }
    return out;
}

struct AliasBasis {
    std::string base, ext;
};

// Leading dots go (".profile" gives PROFIL~1); the last dot starts the extension.
AliasBasis alias_basis(std::string_view host) {
    const size_t start = host.find_first_not_of('.');
    host = start == std::string_view::npos ? std::string_view() : host.substr(start);
    const size_t dot = host.rfind('.');
    AliasBasis basis{alias_part(host.substr(0, dot), 8), ""};
    if (dot != std::string_view::npos) basis.ext = alias_part(host.substr(dot + 1), 3);
    if (basis.base.empty()) basis.base.push_back('_');
    return basis;
}

std::string numbered(const AliasBasis& basis, unsigned n) {
    // Appended piece by piece: GCC 12 warns falsely about a literal added to a string here.
    std::string tail(1, '~');
    tail += std::to_string(n);
    std::string name = basis.base.substr(0, 8 - std::min<size_t>(tail.size(), 7));
    name += tail;
    if (!basis.ext.empty()) {
        name += '.';
        name += basis.ext;
    }
    return name;
}

// Fills one blank-padded part of the 11-character form.
bool fill_part(std::string_view s, char* out, size_t width) {
    size_t i = 0;
    for (char ch : s) {
        if (ch == '*') {
            std::fill(out + i, out + width, '?');
            return true;
        }
        if (ch != '?' && !valid_char(ch)) return false;
        if (i < width) out[i++] = upper(ch);
    }
    return true;
}

}  // namespace

std::string upper_case(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = upper(ch);
    return out;
}

std::optional<std::string> dos_name_of(std::string_view component) {
    const size_t dot = component.find('.');
    const std::string_view base = component.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
    if (!all_valid(base) || !all_valid(ext)) return std::nullopt;
    std::string name = upper_case(base.substr(0, 8));
    if (!ext.empty()) {
        name += '.';
        name += upper_case(ext.substr(0, 3));
    }
    return name;
}

std::vector<std::string> dos_names_for(const std::vector<std::string>& sorted_host_names) {
    std::vector<std::string> names(sorted_host_names.size());
    std::set<std::string> taken;
    // Names that are 8.3 already come first, so that no alias can take one of them.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::optional<std::string> name = dos_name_of(sorted_host_names[i]);
        if (name && *name == upper_case(sorted_host_names[i]) && taken.insert(*name).second) names[i] = *name;
    }
    // The number each basis goes on from, so that many similar names cost no more than a few.
    std::map<std::string, unsigned> next_number;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        const AliasBasis basis = alias_basis(sorted_host_names[i]);
        unsigned& n = next_number.try_emplace(basis.base + "." + basis.ext, 1).first->second;
        for (; names[i].empty(); ++n) {
            std::string alias = numbered(basis, n);
            if (taken.insert(alias).second) names[i] = std::move(alias);
        }
    }
    return names;
}

std::optional<FcbName> fcb_form(std::string_view text) {
    FcbName form;
    form.fill(' ');
    if (text == "." || text == "..") {
        std::copy(text.begin(), text.end(), form.begin());
        return form;
    }
    const size_t dot = text.find('.');
    const std::string_view base = text.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
    if (!fill_part(base, form.data(), 8) || !fill_part(ext, form.data() + 8, 3)) return std::nullopt;
    return form;
}

bool fcb_matches(const FcbName& mask, const FcbName& name) {
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '?' && mask[i] != name[i]) return false;
    }
    return true;
}

}  // namespace pc
