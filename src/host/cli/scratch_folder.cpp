#include "host/cli/scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace host {

namespace fs = std::filesystem;

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

fs::path ScratchFolder::path() {
    if (!path_.empty()) return path_;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvanta-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
    return path_;
}

bool StandardInput::take() {
    if (!file_.empty()) return true;
    const fs::path folder = folder_.path();
    if (folder.empty()) return false;
    // No extension: the sound file reader takes it, and its codecs tell the format by content.
    const std::string file = (folder / "stdin").string();
    std::ofstream out(file, std::ios::binary);
    out << std::cin.rdbuf();
    out.close();
    if (!out || std::cin.bad()) return false;
    file_ = file;
    return true;
}

}  // namespace host
