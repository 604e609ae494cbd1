#include "host/links/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "host/links/serial_speed.h"

namespace host {

namespace {

// Linux's Unix 98 pseudo-terminal slaves: majors 136 to 143.
constexpr unsigned UNIX98_PTY_SLAVE_FIRST = 136;
constexpr unsigned UNIX98_PTY_SLAVE_MAJORS = 8;

// Before anyone has opened the slave, some kernels report a hang-up at once; look again later.
constexpr timespec NOBODY_YET = {0, 20'000'000};
// Replies go up to a slice ahead of their wire times, in one write a slice: the reader's clock runs
// that far ahead of the host's anyway, and a wake a byte costs more than the bytes.
constexpr pc::Nanoseconds BURST = pc::RealClock::SLICE;
// A message's end goes this much ahead of its wire time, no more: the other side answers it, and
// the hops through the pseudo-terminal both ways, a wake each, and the answer itself (about 0.4 ms,
// a few ms on a busy machine) then pass while the end is still on the wire instead of after it.
// What comes back is counted from that end's wire time (see read_into), so the answer still
// begins to cross only once the end has crossed.
constexpr pc::Nanoseconds END_LEAD = 4 * pc::NS_PER_MS;
constexpr uint8_t END_OF_EXCLUSIVE = 0xF7;

struct Timed {
    pc::Nanoseconds at;
    uint8_t byte;
};

timespec until(pc::Nanoseconds from, pc::Nanoseconds to) {
    const pc::Nanoseconds wait = to > from ? to - from : 0;
    return {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The far end of the line, with the time its last byte arrived and the wire time of the last byte
// written to it: bytes read in a burst reach it no faster than the line carries them.
struct Peer {
    pc::MidiLink& link;
    pc::Nanoseconds byte_time;
    pc::Nanoseconds last_arrival = 0;
    pc::Nanoseconds written_crossed = 0;
};

// Hands what can be read now to the peer: the count, 0 for nothing yet, -1 when the line is gone.
// The pseudo-terminal tells when a byte was read, never when it was written: it was written by
// then, so it began to cross no sooner than now. It cannot have begun before the bytes ahead of it
// either, nor, taken one turn at a time as the floor counts the wire, before what was written to the
// other side has crossed: a message's end goes a little ahead of its wire time, and the answer to it
// may be read before that time comes.
ssize_t read_into(int fd, Peer& peer, pc::Clock& clock) {
    uint8_t buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (n <= 0) return -1;
    const pc::Nanoseconds now = clock.now();
    for (ssize_t i = 0; i < n; ++i) {
        peer.last_arrival = std::max({now, peer.last_arrival, peer.written_crossed}) + peer.byte_time;
        peer.link.send(buffer[i], peer.last_arrival);
    }
    return n;
}

pc::Nanoseconds goes_at(const Timed& held) {
    return held.at - END_LEAD;
}

// What is due by `now`, and what is due within the next burst, up to the end of a message: that goes
// END_LEAD ahead of its own time, since the other side answers it. The peer learns how far the
// bytes written have crossed.
void take_burst(Peer& peer, pc::Nanoseconds now, std::vector<uint8_t>& due, std::optional<Timed>& held) {
    if (held && goes_at(*held) > now) return;
    if (held) {
        due.push_back(held->byte);
        peer.written_crossed = std::max(peer.written_crossed, held->at);
    }
    held.reset();
    for (pc::Nanoseconds at; !held && (at = peer.link.next_arrival(now)) <= now + BURST;) {
        const size_t before = due.size();
        peer.link.receive(due, at);
        if (due.size() == before) break;
        if (at > now + END_LEAD && due.back() == END_OF_EXCLUSIVE) {
            held = Timed{at, END_OF_EXCLUSIVE};
            due.pop_back();
        } else {
            peer.written_crossed = std::max(peer.written_crossed, at);
        }
    }
}

}  // namespace

bool make_raw(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    // cfmakeraw leaves these: a stale CRTSCTS on an adapter that does not wire CTS sends nothing,
    // and IXON/IXOFF would take MIDI data bytes 11h and 13h for flow control.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | HUPCL);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;  // a serial line without modem wires still reads
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // tcsetattr succeeds when any one change took: read them back.
    termios back;
    if (tcsetattr(fd, TCSANOW, &t) != 0 || tcgetattr(fd, &back) != 0) return false;
    return back.c_iflag == t.c_iflag && back.c_oflag == t.c_oflag && back.c_lflag == t.c_lflag &&
           (back.c_cflag & ~CBAUD) == (t.c_cflag & ~CBAUD);
}

bool is_pty_slave(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= UNIX98_PTY_SLAVE_FIRST &&
           major(st.st_rdev) < UNIX98_PTY_SLAVE_FIRST + UNIX98_PTY_SLAVE_MAJORS;
}

std::string set_up_line(int fd, unsigned baud) {
    if (!make_raw(fd)) return std::string("cannot set the line to raw bytes: ") + std::strerror(errno);
    if (!is_pty_slave(fd) && !set_serial_speed(fd, baud))
        return "the line does not take " + std::to_string(baud) + " baud";
    return {};
}

std::optional<Pty> open_pty(std::string& error) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    const char* name = nullptr;
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) name = ptsname(master);
    // Modes set through the master are the slave side's: the other end gets a raw line.
    if (!name || !make_raw(master)) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return std::nullopt;
    }
    return Pty{master, name};
}

void serve_peer(int fd, pc::MidiLink& link, pc::Nanoseconds byte_time, pc::Clock& clock) {
    Peer peer{link, byte_time};
    std::vector<uint8_t> due;
    std::optional<Timed> held;
    bool heard = false;
    for (;;) {
        const pc::Nanoseconds now = clock.now();
        const pc::Nanoseconds next = held ? goes_at(*held) : link.next_arrival(now);
        const timespec wait = until(now, next);
        pollfd p = {fd, POLLIN, 0};
        const int ready = ppoll(&p, 1, next == UINT64_MAX ? nullptr : &wait, nullptr);
        if (ready > 0) {
            const ssize_t got = (p.revents & POLLIN) ? read_into(fd, peer, clock) : -1;
            if (got > 0) heard = true;
            if (got < 0 && heard) return;
            if (got < 0) nanosleep(&NOBODY_YET, nullptr);
        }
        due.clear();
        take_burst(peer, clock.now(), due, held);
        if (!write_all(fd, due)) return;
    }
}

}  // namespace host
