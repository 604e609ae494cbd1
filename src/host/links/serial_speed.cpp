#include "host/links/serial_speed.h"

// The kernel's own termios, which carries a speed in baud; it cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace host {

bool set_serial_speed(int fd, unsigned baud) {
    termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    if (ioctl(fd, TCSETS2, &t) != 0 || ioctl(fd, TCGETS2, &t) != 0) return false;
    return t.c_ospeed == baud && t.c_ispeed == baud;
}

}  // namespace host
