#include "pc/dos_environment.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_names.h"

namespace pc {

DosEnvironment::DosEnvironment(const std::vector<std::string>& host, const DosDrives& drives) {
    std::string shell = "/bin/sh";
    for (const std::string& entry : host) {
        const size_t eq = entry.find('=');
        if (eq == 0 || eq == std::string::npos) continue;
        const std::string name = upper_case(entry.substr(0, eq));
        const std::string value = entry.substr(eq + 1);
        if (get(name.c_str())) continue;
        if (name == "SHELL" && !value.empty()) shell = value;
        const bool as_given = name == "COMSPEC";
        variables_.emplace_back(name, as_given ? value : drives.dos_path_of(value).value_or(value));
    }
    if (!get("COMSPEC")) variables_.emplace_back("COMSPEC", shell);
}

const char* DosEnvironment::get(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto it = std::find_if(variables_.begin(), variables_.end(),
                                 [&](const auto& v) { return std::strcmp(v.first.c_str(), name) == 0; });
    return it == variables_.end() ? nullptr : it->second.c_str();
}

}  // namespace pc
