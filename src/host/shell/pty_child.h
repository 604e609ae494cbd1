// A program started on a pseudo-terminal of its own, as a terminal emulator starts a shell: the
// terminal is its controlling terminal, so Ctrl-C typed into it reaches the program as SIGINT.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

struct ChildStart {
    std::string path;               // the executable
    std::vector<std::string> argv;  // argv[0] included; never parsed by a shell
    std::vector<std::string> env;   // NAME=value, the whole environment
    std::string cwd;                // empty: where we are
    unsigned short rows = 25, cols = 80;
};

// The executable `name` means in `env`: as given when it holds a slash, else the first on PATH.
std::optional<std::string> find_program(const std::string& name, const std::vector<std::string>& env);

class PtyChild {
  public:
    // started() tells whether it runs: false when no terminal could be had or the exec failed.
    explicit PtyChild(const ChildStart& start);
    // A child still running is hung up (SIGHUP to its process group and the terminal's foreground
    // job, the terminal closed) and waited for; what ignores that is killed within 20 ms.
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool started() const { return pid_ > 0; }
    // Non-blocking; reads what the child writes, takes what it is to read.
    int terminal() const { return master_; }
    // Its exit status once it has ended (128 + the signal when one ended it); none while it runs.
    std::optional<int> exit_status();

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<int> status_;
};

}  // namespace host
