// A temporary folder of many small files as drive C: and the current directory of a machine on the
// virtual clock, bound for the program's calls; the folder is gone with the object.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "support/temp_dir.h"

namespace bench {

class FolderMachine {
  public:
    // `name_of(i)` names the i-th of `count` files.
    template <class NameOf>
    FolderMachine(int count, NameOf name_of) : folder_(test::make_temp_dir("kvfolder")) {
        if (folder_.empty()) return;
        for (int i = 0; i < count; ++i) std::ofstream(folder_ + "/" + name_of(i)) << "x";
        pc::MachineConfig config;
        config.virtual_time = true;
        config.drives = {{'C', folder_}};
        config.host_cwd = folder_;
        machine_ = std::make_unique<pc::Machine>(config);
        binding_ = std::make_unique<pc::MachineBinding>(*machine_);
    }
    ~FolderMachine() {
        binding_.reset();
        machine_.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    FolderMachine(const FolderMachine&) = delete;
    FolderMachine& operator=(const FolderMachine&) = delete;

    // False when no temporary folder could be made.
    bool ready() const { return machine_ != nullptr; }

  private:
    std::string folder_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<pc::MachineBinding> binding_;
};

}  // namespace bench
