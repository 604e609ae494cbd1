// A folder of our own under $TMPDIR for standard input and standard output, made when first
// asked for and removed with what is in it.
#pragma once

#include <filesystem>
#include <fstream>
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

// Standard input copied whole into a file, for the readers that seek. A close signal while it is
// read (Ctrl-C at a pipe that never ends) stops the read, and the folder goes with what it holds.
class StandardInput {
  public:
    // False when a close signal came (CloseSignals::received() tells which), or, with the reason
    // in error(), when standard input was empty or could not be read or the file not written.
    bool take();
    std::string path() const { return file_; }
    const std::string& error() const { return error_; }

  private:
    bool copy_into(std::ofstream& out);

    ScratchFolder folder_;
    std::string file_;
    std::string error_;
};

}  // namespace host
