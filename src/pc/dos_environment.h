// The program's environment block, made from the host's NAME=value strings. Names are stored upper
// case, as DOS's SET stores them, and looked up exactly. A value that is an existing host path inside
// a mapped drive reaches the program as its DOS path, converted when the program first asks for it
// (converting them all would look up every path of the host's environment). The strings live as
// long as the machine.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pc/dos_drives.h"

namespace pc {

class DosEnvironment {
  public:
    // Without a COMSPEC of the host's, COMSPEC names the host's shell ($SHELL, else /bin/sh), as the
    // host path it is: the interpreter the program runs for its DOS shell.
    DosEnvironment(const std::vector<std::string>& host, const DosDrives& drives);

    const char* get(const char* name) const;

  private:
    struct Variable {
        std::string name;
        std::string value;
        bool as_dos = false;  // the value is what the program sees
    };

    Variable* find(const char* name) const;

    const DosDrives& drives_;
    mutable std::vector<Variable> variables_;
};

}  // namespace pc
