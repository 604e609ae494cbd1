#include "host/links/device_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/links/pty.h"

namespace host {

namespace {

long result_of(ssize_t n) {
    if (n >= 0) return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

}  // namespace

std::unique_ptr<DeviceLink> DeviceLink::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": cannot open the MIDI device: " + std::strerror(errno);
        return nullptr;
    }
    if (isatty(fd)) make_raw(fd);
    return std::unique_ptr<DeviceLink>(new DeviceLink(fd));
}

DeviceLink::~DeviceLink() {
    drain();
    close(fd_);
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
