#include "host/links/device_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/links/pty.h"

namespace host {

namespace {

long result_of(ssize_t n) {
    if (n >= 0) return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

struct DeviceName {
    std::string path;
    unsigned baud = DeviceLink::MIDI_BAUD;
    bool ok = true;
};

// "PATH@BAUD"; a path with an '@' of its own stays whole when what follows is no number.
DeviceName parse_name(const std::string& name) {
    DeviceName d{name};
    const size_t at = name.rfind('@');
    if (at == std::string::npos || at == 0) return d;
    const char* first = name.data() + at + 1;
    const char* last = name.data() + name.size();
    unsigned baud = 0;
    const auto [end, ec] = std::from_chars(first, last, baud);
    if (end != last || first == last) return d;
    d.path = name.substr(0, at);
    d.baud = baud;
    d.ok = ec == std::errc{} && baud > 0;
    return d;
}

// Opens and sets up the line: -1 with `error` set when it cannot be.
int open_line(const std::string& path, unsigned baud, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": cannot open the MIDI device: " + std::strerror(errno);
        return -1;
    }
    if (isatty(fd)) {
        const std::string failure = set_up_line(fd, baud);
        if (!failure.empty()) {
            error = path + ": " + failure;
            close(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace

std::unique_ptr<DeviceLink> DeviceLink::open(const std::string& name, std::string& error) {
    const DeviceName d = parse_name(name);
    if (!d.ok) {
        error = name + ": the speed after '@' is not a number of baud";
        return nullptr;
    }
    const int fd = open_line(d.path, d.baud, error);
    if (fd < 0) return nullptr;
    return std::unique_ptr<DeviceLink>(new DeviceLink(fd, d.path, d.baud));
}

DeviceLink::~DeviceLink() {
    drain();
    if (fd_ >= 0) close(fd_);
}

// A device that allows one open at a time refuses a second, so its failed descriptor goes first.
// A pseudo-terminal's stays until another line is open: while it is held its number is ours, and
// no terminal opened meanwhile (a shell's) can take the number and be taken for the line.
bool DeviceLink::reopen() {
    if (!is_pty_slave(fd_) && fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    std::string error;
    const int fd = open_line(path_, baud_, error);
    if (fd < 0) return false;
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return true;
}

long DeviceLink::write_some(const uint8_t* bytes, size_t count) {
    return result_of(write(fd_, bytes, count));
}

// End of file is a line that has gone, as a hung-up terminal reads.
long DeviceLink::read_some(uint8_t* bytes, size_t count) {
    const ssize_t n = read(fd_, bytes, count);
    return n == 0 ? -1 : result_of(n);
}

}  // namespace host
