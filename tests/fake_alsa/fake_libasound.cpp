// A stand-in for libasound's raw MIDI calls, loaded with LD_PRELOAD in front of the real one: the
// ALSA link meets scripted ports and faults that no machine here has. FAKE_ASOUND_SCRIPT names a
// file of lines:
//   port CARD DEVICE SUB io|i|o NAME...   a port to list and open (hw:CARD,DEVICE,SUB)
//   writes RESULT...                      the next write calls' results in turn: partial:N (at most
//                                         N bytes taken), eagain, eintr; NAME*K repeats one K times
//   gone_after BYTES [eio]                the device is unplugged once that many bytes went out
//                                         (calls fail with ENODEV, or EIO when asked)
//   gone_at MS [eio]                      the device is unplugged that long after it was opened
//   replug CARD                           the unplugged device is back at once, as card CARD: the
//                                         old card's number while its handles are open is refused
// A port already open refuses another open (EBUSY), as the kernel's raw MIDI ports do.
//   stall_after BYTES MS                  once that many bytes went out the port takes nothing
//                                         for MS milliseconds (-1: never again)
//   sense MS                              active sensing (FE) arrives every MS milliseconds
//   xruns N                               once 100 bytes came in after the last F7 went out, the
//                                         next N are dropped, and nothing more comes in until
//                                         the status (which counts them) has been read
//   drain_ms MS                           a drain takes that long
//   peer PATH                             bytes go to and come from PATH (a pseudo-terminal)
// What goes out is appended to the file FAKE_ASOUND_OUT, if set.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bytes of a reply read before a scripted overrun is reported: inside the dump, past its header.
constexpr long XRUNS_INTO_A_REPLY = 100;

struct Port {
    int card = 0, device = 0, sub = 0;
    bool input = false, output = false;
    std::string name;
};

enum class Result { Partial, Again, Interrupted };
struct WriteResult {
    Result result;
    size_t most = 0;
};

struct Script {
    std::vector<Port> ports;
    std::deque<WriteResult> writes;
    long gone_after = -1;
    int gone_error = ENODEV;
    int replug = -1;
    int gone_at_ms = 0;
    long stall_after = -1;
    long stall_ms = 0;
    int sense_ms = 0;
    unsigned long xruns = 0;
    int drain_ms = 0;
    std::string peer;
};

void add_writes(std::istringstream& words, Script& s) {
    std::string w;
    while (words >> w) {
        const size_t star = w.find('*');
        const int times = star == std::string::npos ? 1 : std::atoi(w.c_str() + star + 1);
        const std::string what = w.substr(0, star);
        WriteResult r{Result::Again};
        if (what.starts_with("partial:")) r = {Result::Partial, std::strtoul(what.c_str() + 8, nullptr, 10)};
        if (what == "eintr") r.result = Result::Interrupted;
        for (int i = 0; i < times; ++i) s.writes.push_back(r);
    }
}

Script read_script() {
    Script s;
    const char* path = std::getenv("FAKE_ASOUND_SCRIPT");
    std::ifstream in(path ? path : "");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "port") {
            Port p;
            std::string dirs;
            words >> p.card >> p.device >> p.sub >> dirs >> std::ws;
            std::getline(words, p.name);
            p.input = dirs.find('i') != std::string::npos;
            p.output = dirs.find('o') != std::string::npos;
            s.ports.push_back(p);
        } else if (key == "writes") {
            add_writes(words, s);
        } else if (key == "gone_after") {
            std::string how;
            words >> s.gone_after >> how;
            if (how == "eio") s.gone_error = EIO;
        } else if (key == "gone_at") {
            std::string how;
            words >> s.gone_at_ms >> how;
            if (how == "eio") s.gone_error = EIO;
        } else if (key == "replug") {
            words >> s.replug;
        } else if (key == "stall_after") {
            words >> s.stall_after >> s.stall_ms;
        } else if (key == "sense") {
            words >> s.sense_ms;
        } else if (key == "xruns") {
            words >> s.xruns;
        } else if (key == "drain_ms") {
            words >> s.drain_ms;
        } else if (key == "peer") {
            words >> s.peer;
        }
    }
    return s;
}

Script& script() {
    static Script s = read_script();
    return s;
}

// One open device, both directions: input comes through a pipe (or the peer), so poll works.
struct Device {
    std::mutex lock;
    int read_fd = -1, feed_fd = -1;  // the pipe's two ends; the peer's descriptor for both
    std::atomic<bool> gone{false};
    long written = 0;
    long read_since_request = 0;
    bool hole = false;  // bytes were dropped and the status has not told it yet
    std::chrono::steady_clock::time_point stalled_until{};
    std::atomic<bool> stop{false};
    std::thread sensing;
    std::thread unplugging;
    Port* port = nullptr;  // the port open, while a handle of it is
    int handles = 0;
};
Device device;

void write_out(const void* bytes, size_t n) {
    const char* path = std::getenv("FAKE_ASOUND_OUT");
    if (!path) return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    if (write(fd, bytes, n) < 0) perror("fake libasound");
    close(fd);
}

// The card's ports leave the list, or come back at once under another card number.
void unplug() {
    device.gone = true;
    if (device.feed_fd >= 0 && script().peer.empty()) close(device.feed_fd);
    device.feed_fd = -1;
    script().gone_after = -1;
    const int card = device.port->card;
    for (Port& p : script().ports) {
        if (p.card == card) p.card = script().replug;
    }
}

void sense() {
    const uint8_t fe = 0xFE;
    while (!device.stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(script().sense_ms));
        const std::lock_guard<std::mutex> hold(device.lock);
        if (device.feed_fd >= 0 && write(device.feed_fd, &fe, 1) < 0) break;
    }
}

Port* port_named(const char* name) {
    int card = -1, dev = -1, sub = -1;
    if (std::sscanf(name, "hw:%d,%d,%d", &card, &dev, &sub) < 2 || card < 0) return nullptr;
    for (Port& p : script().ports) {
        if (p.card == card && p.device == dev && (sub < 0 || p.sub == sub)) return &p;
    }
    return nullptr;
}

void unplug_later(int ms) {
    const auto when = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!device.stop && std::chrono::steady_clock::now() < when)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::lock_guard<std::mutex> hold(device.lock);
    if (!device.stop && !device.gone) unplug();
}

bool open_device() {
    device.gone = false;
    device.stop = false;
    if (!script().peer.empty()) {
        device.read_fd = open(script().peer.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        device.feed_fd = device.read_fd;
        return device.read_fd >= 0;
    }
    int fds[2];
    if (pipe2(fds, O_NONBLOCK) != 0) return false;
    device.read_fd = fds[0];
    device.feed_fd = fds[1];
    if (script().sense_ms > 0) device.sensing = std::thread(sense);
    return true;
}

// Once: the device that comes back stays.
void start_timers() {
    if (script().gone_at_ms > 0) device.unplugging = std::thread(unplug_later, script().gone_at_ms);
    script().gone_at_ms = 0;
}

}  // namespace

struct _snd_rawmidi {
    bool input;
};
struct _snd_ctl {
    int card;
};
struct _snd_rawmidi_info {
    unsigned device = 0, sub = 0;
    snd_rawmidi_stream_t stream = SND_RAWMIDI_STREAM_OUTPUT;
    const Port* port = nullptr;
    int count = 0;
};
struct _snd_rawmidi_status {
    unsigned long xruns;
};

extern "C" {

int snd_lib_error_set_handler(snd_lib_error_handler_t) {
    return 0;
}

const char* snd_strerror(int errnum) {
    return std::strerror(-errnum);
}

int snd_card_next(int* card) {
    int next = -1;
    for (const Port& p : script().ports) {
        if (p.card > *card && (next < 0 || p.card < next)) next = p.card;
    }
    *card = next;
    return 0;
}

int snd_ctl_open(snd_ctl_t** ctl, const char* name, int) {
    int card = -1;
    if (std::sscanf(name, "hw:%d", &card) != 1) return -ENODEV;
    *ctl = new _snd_ctl{card};
    return 0;
}

int snd_ctl_close(snd_ctl_t* ctl) {
    delete ctl;
    return 0;
}

int snd_ctl_rawmidi_next_device(snd_ctl_t* ctl, int* dev) {
    int next = -1;
    for (const Port& p : script().ports) {
        if (p.card == ctl->card && p.device > *dev && (next < 0 || p.device < next)) next = p.device;
    }
    *dev = next;
    return 0;
}

int snd_rawmidi_info_malloc(snd_rawmidi_info_t** info) {
    *info = new _snd_rawmidi_info;
    return 0;
}
void snd_rawmidi_info_free(snd_rawmidi_info_t* info) {
    delete info;
}
void snd_rawmidi_info_set_device(snd_rawmidi_info_t* info, unsigned int val) {
    info->device = val;
}
void snd_rawmidi_info_set_subdevice(snd_rawmidi_info_t* info, unsigned int val) {
    info->sub = val;
}
void snd_rawmidi_info_set_stream(snd_rawmidi_info_t* info, snd_rawmidi_stream_t val) {
    info->stream = val;
}

int snd_ctl_rawmidi_info(snd_ctl_t* ctl, snd_rawmidi_info_t* info) {
    info->port = nullptr;
    info->count = 0;
    const bool in = info->stream == SND_RAWMIDI_STREAM_INPUT;
    for (const Port& p : script().ports) {
        if (p.card != ctl->card || p.device != static_cast<int>(info->device) || !(in ? p.input : p.output))
            continue;
        ++info->count;
        if (p.sub == static_cast<int>(info->sub)) info->port = &p;
    }
    return info->port ? 0 : -ENXIO;
}

unsigned int snd_rawmidi_info_get_subdevices_count(const snd_rawmidi_info_t* info) {
    return static_cast<unsigned>(info->count);
}
const char* snd_rawmidi_info_get_name(const snd_rawmidi_info_t* info) {
    return info->port->name.c_str();
}
const char* snd_rawmidi_info_get_subdevice_name(const snd_rawmidi_info_t* info) {
    return info->port->name.c_str();
}

// One device at a time: any open while one is open is refused, the same port's as the kernel does.
int snd_rawmidi_open(snd_rawmidi_t** in, snd_rawmidi_t** out, const char* name, int) {
    Port* p = port_named(name);
    if (!p) return -ENOENT;
    if (!p->input || !p->output) return -ENXIO;
    if (device.port) return -EBUSY;
    if (!open_device()) return -ENODEV;
    device.port = p;
    device.handles = 2;
    start_timers();
    *in = new _snd_rawmidi{true};
    *out = new _snd_rawmidi{false};
    return 0;
}

int snd_rawmidi_close(snd_rawmidi_t* rmidi) {
    delete rmidi;
    if (--device.handles > 0) return 0;
    device.stop = true;
    if (device.sensing.joinable()) device.sensing.join();
    if (device.unplugging.joinable()) device.unplugging.join();
    if (device.feed_fd >= 0 && device.feed_fd != device.read_fd) close(device.feed_fd);
    if (device.read_fd >= 0) close(device.read_fd);
    device.read_fd = device.feed_fd = -1;
    device.port = nullptr;
    return 0;
}

int snd_rawmidi_nonblock(snd_rawmidi_t*, int) {
    return 0;
}

int snd_rawmidi_poll_descriptors(snd_rawmidi_t*, struct pollfd* pfds, unsigned int space) {
    if (space < 1) return 0;
    pfds[0] = {device.read_fd, POLLIN, 0};
    return 1;
}

// True while a scripted stall holds the port; it begins once its count of bytes went out.
static bool stalled(Script& s, size_t& size) {
    if (s.stall_after < 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (device.written >= s.stall_after) {
        device.stalled_until = s.stall_ms < 0 ? std::chrono::steady_clock::time_point::max()
                                              : now + std::chrono::milliseconds(s.stall_ms);
        s.stall_after = -1;
        return true;
    }
    size = std::min<size_t>(size, static_cast<size_t>(s.stall_after - device.written));
    return false;
}

ssize_t snd_rawmidi_write(snd_rawmidi_t*, const void* buffer, size_t size) {
    const std::lock_guard<std::mutex> hold(device.lock);
    Script& s = script();
    if (device.gone) return -s.gone_error;
    if (std::chrono::steady_clock::now() < device.stalled_until || stalled(s, size)) return -EAGAIN;
    if (!s.writes.empty()) {
        const WriteResult r = s.writes.front();
        s.writes.pop_front();
        if (r.result == Result::Again) return -EAGAIN;
        if (r.result == Result::Interrupted) return -EINTR;
        size = std::min(size, r.most);
    }
    if (s.gone_after >= 0) size = std::min<size_t>(size, static_cast<size_t>(s.gone_after - device.written));
    if (!s.peer.empty()) {
        const ssize_t n = write(device.feed_fd, buffer, size);
        if (n < 0) return errno == EAGAIN ? -EAGAIN : -EIO;
        size = static_cast<size_t>(n);
    }
    write_out(buffer, size);
    if (std::memchr(buffer, 0xF7, size)) device.read_since_request = 0;
    device.written += static_cast<long>(size);
    if (s.gone_after >= 0 && device.written >= s.gone_after) unplug();
    return static_cast<ssize_t>(size);
}

ssize_t snd_rawmidi_read(snd_rawmidi_t*, void* buffer, size_t size) {
    if (device.gone) return -script().gone_error;
    if (device.hole) return -EAGAIN;
    if (script().xruns > 0 && device.read_since_request >= XRUNS_INTO_A_REPLY) {
        std::vector<uint8_t> dropped(script().xruns);
        const ssize_t gone = read(device.read_fd, dropped.data(), dropped.size());
        if (gone > 0) device.hole = true;
        return -EAGAIN;
    }
    const ssize_t n = read(device.read_fd, buffer, size);
    if (n < 0) return errno == EAGAIN ? -EAGAIN : -EIO;
    if (n > 0) device.read_since_request += n;
    return n == 0 ? -EAGAIN : n;
}

int snd_rawmidi_drain(snd_rawmidi_t*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(script().drain_ms));
    return 0;
}

size_t snd_rawmidi_status_sizeof() {
    return sizeof(_snd_rawmidi_status);
}

int snd_rawmidi_status(snd_rawmidi_t*, snd_rawmidi_status_t* status) {
    if (device.gone) return -ENODEV;
    status->xruns = 0;
    if (device.hole) {
        status->xruns = script().xruns;
        script().xruns = 0;
        device.hole = false;
    }
    return 0;
}

size_t snd_rawmidi_status_get_xruns(const snd_rawmidi_status_t* status) {
    return status->xruns;
}

}  // extern "C"
