// The spare drive: a letter no mapping uses, pointed at whatever folder a host file outside the
// drives lies in, so that such a file always loads.
#include <filesystem>

#include "pc/dos_drives.h"

namespace pc {

namespace fs = std::filesystem;

std::optional<std::string> DosDrives::through_spare(const std::string& host_path) {
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(host_path, ec);
    const fs::path folder = file.parent_path();
    if (ec || !fs::is_directory(folder, ec)) return std::nullopt;
    if (!spare_) {
        // From Z down, the letter least likely to be wanted for anything else.
        for (uint8_t d = 25; d >= 3 && !spare_; --d)
            if (!drives_[d]) spare_ = d;
        if (!spare_) return std::nullopt;
    }
    drives_[*spare_] = Drive{folder, {}};
    const std::string root = std::string(1, static_cast<char>('A' + *spare_)) + ":\\";
    if (!fs::exists(file, ec)) return root + file.filename().string();
    return dos_path_of(file.string());
}

}  // namespace pc
