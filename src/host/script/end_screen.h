// The screen that --screenshot and --dump keep: the last one the program showed before it set a
// text mode (its Quit puts back the text mode it started in), or the screen at the end when it set
// none.
#pragma once

#include <string>

#include "pc/machine.h"

namespace host {

class EndScreen {
  public:
    // Watches the mode sets of `machine` while it lives, when either file is asked for.
    EndScreen(pc::Machine& machine, std::string screenshot, std::string dump);
    ~EndScreen();
    EndScreen(const EndScreen&) = delete;
    EndScreen& operator=(const EndScreen&) = delete;

    // Writes the files asked for; false, each reason on stderr, when one cannot be written.
    bool write();

  private:
    void keep();

    pc::Machine& machine_;
    const std::string screenshot_, dump_;
    bool kept_ = false;
    pc::Frame picture_;
    std::string cells_;
};

}  // namespace host
