/*
 * Copies standard input into a file in a temporary folder. take() gets the folder from
 * ScratchFolder, which makes it once and removes it in its destructor, and copy_into fills the
 * file; the file's name is kept only when the whole copy went well, so a further take() returns at
 * once.
 */
#include "host/cli/scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/signals.h"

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
    // mkdtemp writes the chosen name over the X's in `pattern`; on failure path_ stays empty, and
    // the next call tries again.
    if (mkdtemp(pattern.data())) path_ = pattern;
    return path_;
}

bool StandardInput::take() {
    if (!file_.empty()) return true;
    const CloseSignals signals;
    const fs::path folder = folder_.path();
    if (folder.empty()) {
        error_ = "no folder of our own for standard input under $TMPDIR";
        return false;
    }
    // No extension: the sound file reader takes it, and its codecs tell the format by content.
    const std::string file = (folder / "stdin").string();
    std::ofstream out(file, std::ios::binary);
    if (!copy_into(out)) return false;
    file_ = file;
    return true;
}

bool StandardInput::copy_into(std::ofstream& out) {
    char buffer[64 * 1024];
    size_t total = 0;
    while (readable_unless_closed(STDIN_FILENO)) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) error_ = std::string("standard input could not be read: ") + std::strerror(errno);
        if (n == 0 && total == 0) error_ = "standard input is empty";
        if (n <= 0) break;
        out.write(buffer, n);
        total += static_cast<size_t>(n);
    }
    // Closing flushes the last bytes, so a full disk may show only now; the stream is tested after
    // it.
    out.close();
    if (error_.empty() && !out) error_ = "standard input could not be copied under $TMPDIR";
    return error_.empty() && !CloseSignals::received();
}

}  // namespace host
