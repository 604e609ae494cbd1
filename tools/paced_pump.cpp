// The plainest wire-paced sender, for comparing figures: writes a file's bytes to a raw MIDI byte
// device one every 320 us (31250 baud, ten bits a byte), sleeping to an absolute time between them.
// Usage: paced_pump DEVICE FILE
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: paced_pump DEVICE FILE\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int fd = open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0 || bytes.empty()) {
        std::perror("paced_pump");
        return 1;
    }
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    constexpr long BYTE_NS = 320000;
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    for (char b : bytes) {
        if (write(fd, &b, 1) != 1) return 1;
        at.tv_nsec += BYTE_NS;
        if (at.tv_nsec >= 1000000000L) at.tv_sec += 1, at.tv_nsec -= 1000000000L;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
    close(fd);
    return 0;
}
