// A folder of our own under $TMPDIR for standard input and standard output, made when first
// asked for and removed with what is in it.
#pragma once

#include <filesystem>
#include <string>

namespace host {

class ScratchFolder {
  public:
    ScratchFolder() = default;
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when it cannot be made.
    std::filesystem::path path();

  private:
    std::filesystem::path path_;
};

// Standard input copied whole into a file, for the readers that seek.
class StandardInput {
  public:
    // False when standard input could not be read or the file not written.
    bool take();
    std::string path() const { return file_; }

  private:
    ScratchFolder folder_;
    std::string file_;
};

}  // namespace host
