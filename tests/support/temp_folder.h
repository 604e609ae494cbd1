// A real folder under the host's temporary directory, removed with everything in it at the end of
// the test.
#pragma once

#include <filesystem>
#include <string>

#include "pc/machine.h"

namespace test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // `name` may hold sub-folders, which are made as needed.
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void make_folder(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// `config` with `folder` as drive C: (before any drives it has), current at its root.
pc::MachineConfig drive_c(const TempFolder& folder, pc::MachineConfig config = {});

}  // namespace test
