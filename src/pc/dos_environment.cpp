/*
 * Builds the variable list once from the host strings and then answers lookups by name. Values are
 * stored as the host gave them, and get replaces each with its DOS form on first use. The list
 * does not grow after construction, so the pointers get returns stay valid.
 */
#include "pc/dos_environment.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_names.h"

namespace pc {

DosEnvironment::DosEnvironment(const std::vector<std::string>& host, const DosDrives& drives)
    : drives_(drives) {
    std::string shell = "/bin/sh";
    for (const std::string& entry : host) {
        const size_t eq = entry.find('=');
        // Strings without '=' or with an empty name are skipped.
        if (eq == 0 || eq == std::string::npos) continue;
        std::string name = upper_case(entry.substr(0, eq));
        std::string value = entry.substr(eq + 1);
        // Names that differ only in case collide once upper-cased, and the first one wins: after
        // "Path=a", "PATH=b" is dropped.
        if (find(name.c_str())) continue;
        if (name == "SHELL" && !value.empty()) shell = value;
        const bool as_given = name == "COMSPEC";
        variables_.push_back({std::move(name), std::move(value), as_given});
    }
    if (!find("COMSPEC")) variables_.push_back({"COMSPEC", shell, true});
}

DosEnvironment::Variable* DosEnvironment::find(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto it = std::find_if(variables_.begin(), variables_.end(),
                                 [&](const Variable& v) { return std::strcmp(v.name.c_str(), name) == 0; });
    return it == variables_.end() ? nullptr : &*it;
}

const char* DosEnvironment::get(const char* name) const {
    Variable* v = find(name);
    if (!v) return nullptr;
    // Converting once matters: a second conversion could move the string an earlier caller still
    // points to.
    if (!v->as_dos) {
        v->value = drives_.dos_path_of(v->value).value_or(v->value);
        v->as_dos = true;
    }
    return v->value.c_str();
}

}  // namespace pc
