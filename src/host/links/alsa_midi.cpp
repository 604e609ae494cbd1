/*
 * Finds ALSA raw MIDI ports and runs a two-way, non-blocking byte stream over one of them. Listing
 * walks cards, then devices, then subdevices, and the same list serves the printed table and the
 * search for a port by part of its name. A link keeps the name it was given beside the device that
 * name led to, so that reopening can search afresh. Input and output are separate handles opened
 * together and closed together. Every libasound call goes through the lazily opened library, and
 * its negative error codes are reduced to the link's own results by one helper.
 */
#include "host/links/alsa_midi.h"

#include <alloca.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/lazy_library.h"

namespace host {

namespace {

using InfoPtr = std::unique_ptr<snd_rawmidi_info_t, decltype(&snd_rawmidi_info_free)>;

// A failed allocation leaves the pointer null, so callers test the result before use.
InfoPtr new_info() {
    snd_rawmidi_info_t* info = nullptr;
    LAZY_CALL(alsa_library, snd_rawmidi_info_malloc)(&info);
    return InfoPtr(info, LAZY_CALL(alsa_library, snd_rawmidi_info_free));
}

// The count of subdevices in one direction, or 0 when the query fails, as it does for a device
// without that direction. The caller sets the device in `info` first; the stream and subdevice set
// here stay behind in it.
int subdevices(snd_ctl_t* ctl, snd_rawmidi_info_t* info, snd_rawmidi_stream_t stream) {
    LAZY_CALL(alsa_library, snd_rawmidi_info_set_stream)(info, stream);
    LAZY_CALL(alsa_library, snd_rawmidi_info_set_subdevice)(info, 0);
    if (LAZY_CALL(alsa_library, snd_ctl_rawmidi_info)(ctl, info) < 0) return 0;
    return static_cast<int>(LAZY_CALL(alsa_library, snd_rawmidi_info_get_subdevices_count)(info));
}

std::string hw_name(int card, int device) {
    return "hw:" + std::to_string(card) + "," + std::to_string(device);
}

// One line for each subdevice, or a single line for the device when its subdevices have no names.
void add_device(snd_ctl_t* ctl, int card, int device, std::vector<RawMidiPort>& ports) {
    InfoPtr info = new_info();
    if (!info) return;
    LAZY_CALL(alsa_library, snd_rawmidi_info_set_device)(info.get(), static_cast<unsigned>(device));
    const int inputs = subdevices(ctl, info.get(), SND_RAWMIDI_STREAM_INPUT);
    const int outputs = subdevices(ctl, info.get(), SND_RAWMIDI_STREAM_OUTPUT);
    // The directions may differ in size: with 1 input and 2 outputs the count is 2, subdevice 0
    // goes both ways and subdevice 1 is output alone. Each is therefore queried below on a stream
    // that has it.
    const int count = std::max(inputs, outputs);
    for (int sub = 0; sub < count; ++sub) {
        LAZY_CALL(alsa_library, snd_rawmidi_info_set_stream)
        (info.get(), sub < inputs ? SND_RAWMIDI_STREAM_INPUT : SND_RAWMIDI_STREAM_OUTPUT);
        LAZY_CALL(alsa_library, snd_rawmidi_info_set_subdevice)(info.get(), static_cast<unsigned>(sub));
        if (LAZY_CALL(alsa_library, snd_ctl_rawmidi_info)(ctl, info.get()) < 0) return;
        const std::string sub_name = LAZY_CALL(alsa_library, snd_rawmidi_info_get_subdevice_name)(info.get());
        RawMidiPort port{hw_name(card, device), sub < inputs, sub < outputs, sub_name, 1};
        // An unnamed first subdevice stands for them all: the entry takes the device's own name
        // and the count, and its address stays short, "hw:1,0".
        if (sub == 0 && sub_name.empty()) {
            port.name = LAZY_CALL(alsa_library, snd_rawmidi_info_get_name)(info.get());
            port.subdevices = count;
            ports.push_back(port);
            return;
        }
        // A named subdevice gets its full address: "hw:1,0" becomes "hw:1,0,2" for subdevice 2.
        port.device += ',';
        port.device += std::to_string(sub);
        ports.push_back(port);
    }
}

// A card whose control device does not open adds no ports, and the listing goes on with the next
// card.
void add_card(int card, std::vector<RawMidiPort>& ports) {
    snd_ctl_t* ctl = nullptr;
    if (LAZY_CALL(alsa_library, snd_ctl_open)(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) return;
    // Starting at -1 asks for the first device; libasound sets -1 again after the last, which ends
    // the loop.
    int device = -1;
    while (LAZY_CALL(alsa_library, snd_ctl_rawmidi_next_device)(ctl, &device) == 0 && device >= 0)
        add_device(ctl, card, device, ports);
    LAZY_CALL(alsa_library, snd_ctl_close)(ctl);
}

// libasound returns the negative error itself, so `errno` is not consulted. 0 means nothing could
// be moved just now and the call may be repeated; -1 means the port has failed.
long result_of(ssize_t n) {
    if (n >= 0) return static_cast<long>(n);
    return n == -EAGAIN || n == -EINTR ? 0 : -1;
}

// libasound reports its failures on standard error too; the caller's one line is enough.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::vector<RawMidiPort> raw_midi_ports() {
    std::vector<RawMidiPort> ports;
    int card = -1;
    while (LAZY_CALL(alsa_library, snd_card_next)(&card) == 0 && card >= 0) add_card(card, ports);
    return ports;
}

std::string format_raw_midi_ports(const std::vector<RawMidiPort>& ports) {
    std::string out = "Dir Device    Name\n";
    for (const RawMidiPort& p : ports) {
        // One comma means a whole device. The padding keeps names in one column: "hw:1,0" with
        // four spaces and "hw:1,0,0" with two are both ten characters, like "Device" and its
        // spaces in the header.
        const bool whole_device = std::count(p.device.begin(), p.device.end(), ',') == 1;
        out += p.input ? 'I' : ' ';
        out += p.output ? 'O' : ' ';
        out += "  " + p.device + (whole_device ? "    " : "  ") + p.name;
        if (whole_device && p.subdevices > 1) out += " (" + std::to_string(p.subdevices) + " subdevices)";
        out += '\n';
    }
    return out;
}

std::string choose_raw_midi_port(const std::vector<RawMidiPort>& ports, const std::string& name,
                                 std::string& error) {
    std::vector<const RawMidiPort*> fits;
    for (const RawMidiPort& p : ports) {
        // The match is case-sensitive and on any part of the name, so an empty name fits every
        // two-way port. The pointers refer into `ports`, which must not change while they are
        // used.
        if (p.input && p.output && p.name.find(name) != std::string::npos) fits.push_back(&p);
    }
    if (fits.empty()) {
        error =
            "alsa:" + name + ": no raw MIDI port that goes both ways has that in its name (see --list-midi)";
        return {};
    }
    if (fits.size() > 1) {
        error = "alsa:" + name + ": more than one port has that in its name:";
        for (const RawMidiPort* p : fits) error += " " + p->device + " (" + p->name + ")";
        return {};
    }
    // A device listed as one line: its first subdevice, which goes both ways, rather than any
    // free subdevice for each direction.
    const std::string& device = fits[0]->device;
    return std::count(device.begin(), device.end(), ',') == 1 ? device + ",0" : device;
}

namespace {

int open_ports(const std::string& device, snd_rawmidi_t*& in, snd_rawmidi_t*& out) {
    in = nullptr;
    out = nullptr;
    // Without blocking, a full output or an empty input comes back as -EAGAIN, which result_of
    // turns into 0, instead of holding up the caller.
    return LAZY_CALL(alsa_library, snd_rawmidi_open)(&in, &out, device.c_str(), SND_RAWMIDI_NONBLOCK);
}

int poll_descriptor(snd_rawmidi_t* in) {
    pollfd p;
    return LAZY_CALL(alsa_library, snd_rawmidi_poll_descriptors)(in, &p, 1) == 1 ? p.fd : -1;
}

// The port `name` stands for now: an unplugged interface comes back under another card number.
int find_and_open(const std::string& name, std::string& device, snd_rawmidi_t*& in, snd_rawmidi_t*& out,
                  std::string& error) {
    device = name;
    // An "hw:" address is opened as given, with no listing; anything else is looked up in a list
    // made at this moment.
    if (!name.starts_with("hw:")) {
        device = choose_raw_midi_port(raw_midi_ports(), name, error);
        if (device.empty()) return -ENODEV;
    }
    const int err = open_ports(device, in, out);
    if (err < 0)
        error = "alsa:" + name + ": cannot open " + device +
                " for input and output: " + LAZY_CALL(alsa_library, snd_strerror)(err);
    return err;
}

}  // namespace

std::unique_ptr<AlsaLink> AlsaLink::open(const std::string& name, std::string& error) {
    // Set before the first search or open, so that their failures are already silent.
    LAZY_CALL(alsa_library, snd_lib_error_set_handler)(quiet);
    std::string device;
    snd_rawmidi_t* in = nullptr;
    snd_rawmidi_t* out = nullptr;
    if (find_and_open(name, device, in, out, error) < 0) return nullptr;
    return std::unique_ptr<AlsaLink>(new AlsaLink(in, out, name, device));
}

// The input's poll descriptor, for the machine's waits to wake on.
AlsaLink::AlsaLink(snd_rawmidi_t* in, snd_rawmidi_t* out, std::string name, std::string device)
    : in_(in), out_(out), in_fd_(poll_descriptor(in)), name_(std::move(name)), device_(std::move(device)) {}

// Order matters: what the link still holds goes out first, then the port's own buffer, then the
// handles close. The output is switched to blocking because a drain on a non-blocking handle does
// not wait. A failed line skips this, since its output may be gone.
AlsaLink::~AlsaLink() {
    drain();
    if (!failed()) {
        LAZY_CALL(alsa_library, snd_rawmidi_nonblock)(out_, 0);
        LAZY_CALL(alsa_library, snd_rawmidi_drain)(out_);
    }
    close_ports();
}

// Clearing the handles makes a second call harmless, as when the link is destroyed after a reopen
// that failed.
void AlsaLink::close_ports() {
    if (in_) LAZY_CALL(alsa_library, snd_rawmidi_close)(in_);
    if (out_) LAZY_CALL(alsa_library, snd_rawmidi_close)(out_);
    in_ = nullptr;
    out_ = nullptr;
    in_fd_ = -1;
}

// The failed handles go first: a port still open refuses a second open, and an unplugged card's
// number stays taken while its handles are open.
bool AlsaLink::reopen() {
    close_ports();
    std::string device, error;
    snd_rawmidi_t* in = nullptr;
    snd_rawmidi_t* out = nullptr;
    // On failure the members stay null and -1 from close_ports, and `name_` is kept, so a later
    // call can try again.
    if (find_and_open(name_, device, in, out, error) < 0) return false;
    in_ = in;
    out_ = out;
    in_fd_ = poll_descriptor(in);
    // May differ from before: the same name can lead from "hw:1,0,0" to "hw:2,0,0".
    device_ = device;
    return true;
}

// The kernel counts what it dropped since the last look.
unsigned long AlsaLink::bytes_dropped() {
    // snd_rawmidi_status_alloca, through the library opened on first use.
    const size_t size = LAZY_CALL(alsa_library, snd_rawmidi_status_sizeof)();
    // The structure is opaque, its size known at run time alone; this stack space lasts until the
    // function returns.
    auto* status = static_cast<snd_rawmidi_status_t*>(alloca(size));
    std::memset(status, 0, size);
    return LAZY_CALL(alsa_library, snd_rawmidi_status)(in_, status) == 0
               ? LAZY_CALL(alsa_library, snd_rawmidi_status_get_xruns)(status)
               : 0;
}

// May take fewer than `count` bytes; the result says how many went, and the rest remain the
// caller's to send.
long AlsaLink::write_some(const uint8_t* bytes, size_t count) {
    return result_of(LAZY_CALL(alsa_library, snd_rawmidi_write)(out_, bytes, count));
}

long AlsaLink::read_some(uint8_t* bytes, size_t count) {
    return result_of(LAZY_CALL(alsa_library, snd_rawmidi_read)(in_, bytes, count));
}

}  // namespace host
