/*
 * Ties a real folder to the lifetime of an object and mounts it as drive C: of an emulated PC. The
 * constructor makes the folder, the file methods resolve names against its path, and the
 * destructor deletes the tree.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace test {

TempFolder::TempFolder() {
    const std::string made = make_temp_dir("kv");
    // Throwing here means the destructor never runs with an empty path.
    if (made.empty()) throw std::runtime_error("cannot make a temporary folder");
    path_ = made;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Read-only files and folders a test left behind must not keep the folder alive.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
        // Setting permissions follows links, so a link could change a file outside the folder.
        if (entry.is_symlink(ec)) continue;
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content can be read straight
    // afterwards.
    std::ofstream(file, std::ios::binary) << content;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempFolder::exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
}

void TempFolder::make_folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
}

pc::MachineConfig drive_c(const TempFolder& folder, pc::MachineConfig config) {
    config.drives.insert(config.drives.begin(), {'C', folder.str()});
    config.host_cwd = folder.str();
    return config;
}

}  // namespace test
