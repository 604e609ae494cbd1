#include "host/shell/pty_child.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace host {

namespace {

constexpr int EXEC_FAILED = 127;
// A hung-up shell ends at once; one that ignores the hang-up is killed after this, well inside
// the time a closed window has to end in.
constexpr int HANG_UP_PATIENCE_MS = 20;
constexpr timespec REAP_POLL = {0, 1'000'000};
// Where the C library looks for a program when there is no PATH.
constexpr const char* DEFAULT_PATH = "/bin:/usr/bin";

// Pointers into `strings`, null-ended, made before the fork.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Every disposition back to the default and nothing blocked, whatever the host set for itself
// (it ignores SIGPIPE and SIGXFSZ): the program starts as from a login.
void default_signals() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP) sigaction(s, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Between fork and exec: async-signal-safe calls only. An exec that fails tells its errno on
// `report`, which the exec closes when it succeeds.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* envp, const char* cwd,
                             int report) {
    default_signals();
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // none of our own files reach it
    if (cwd[0] != '\0' && chdir(cwd) != 0) {
        // It starts where we are.
    }
    execve(path, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t told = write(report, &error, sizeof error);
    _exit(EXEC_FAILED);
}

// True when the exec went through: the report pipe closed without a word.
bool exec_went_through(int report) {
    int error = 0;
    ssize_t n;
    do {
        n = read(report, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    return n == 0;
}

// The shell's own process group and the one in the terminal's foreground (a job it started).
void signal_groups(pid_t shell, pid_t foreground, int number) {
    kill(-shell, number);
    if (foreground > 0 && foreground != shell) kill(-foreground, number);
}

// What ignores the hang-up is killed, so the window closes in its time whatever the shell runs.
void end_groups(pid_t shell, pid_t foreground) {
    for (int waited = 0; waited < HANG_UP_PATIENCE_MS; ++waited) {
        if (waitpid(shell, nullptr, WNOHANG) != 0) {
            if (foreground > 0 && foreground != shell) kill(-foreground, SIGKILL);
            return;
        }
        nanosleep(&REAP_POLL, nullptr);
    }
    signal_groups(shell, foreground, SIGKILL);
    waitpid(shell, nullptr, 0);
}

}  // namespace

std::optional<std::string> find_program(const std::string& name, const std::vector<std::string>& env) {
    if (name.find('/') != std::string::npos) return name;
    if (name.empty()) return std::nullopt;
    std::string path = DEFAULT_PATH;
    for (const std::string& e : env) {
        if (e.rfind("PATH=", 0) != 0) continue;
        path = e.substr(5);
        break;
    }
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = end == start ? "." : path.substr(start, end - start);
        const std::string candidate = dir + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

PtyChild::PtyChild(const ChildStart& start) {
    std::vector<char*> argv = c_strings(start.argv);
    std::vector<char*> envp = c_strings(start.env);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return;
    winsize size = {start.rows, start.cols, 0, 0};
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) exec_child(start.path.c_str(), argv.data(), envp.data(), start.cwd.c_str(), report[1]);
    close(report[1]);
    const bool through = pid > 0 && exec_went_through(report[0]);
    close(report[0]);
    if (pid < 0) return;
    if (!through) {
        waitpid(pid, nullptr, 0);
        close(master);
        return;
    }
    pid_ = pid;
    master_ = master;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild() {
    const bool running = started() && !exit_status();
    const pid_t foreground = master_ >= 0 ? tcgetpgrp(master_) : -1;
    if (running) signal_groups(pid_, foreground, SIGHUP);
    if (master_ >= 0) close(master_);
    if (running) end_groups(pid_, foreground);
}

std::optional<int> PtyChild::exit_status() {
    if (status_ || !started()) return status_;
    int how = 0;
    const pid_t r = waitpid(pid_, &how, WNOHANG);
    if (r == pid_) status_ = WIFEXITED(how) ? WEXITSTATUS(how) : 128 + WTERMSIG(how);
    // Someone else reaped it (SIGCHLD ignored): it has ended all the same.
    if (r < 0 && errno == ECHILD) status_ = 0;
    return status_;
}

}  // namespace host
