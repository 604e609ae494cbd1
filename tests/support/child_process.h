// Real processes for tests: start a program with its output in files, wait for it with a limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace test {

class ChildProcess {
  public:
    // Starts argv[0] (searched on PATH) with the test's environment plus `env` (NAME=value, overriding);
    // `keep_fd` stays open in the child. Output paths empty: the test's own.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                 const std::string& stdout_path = "", const std::string& stderr_path = "", int keep_fd = -1);
    ~ChildProcess();  // kills it if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status, or -1 when it had to be killed after `limit` or ended by a signal.
    int wait(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
};

std::string read_file(const std::string& path);
// True once `path` exists, false after `limit`.
bool wait_for_file(const std::string& path, std::chrono::milliseconds limit);
// True when `program` is an executable on PATH.
bool on_path(const std::string& program);

}  // namespace test
