// ALSA raw MIDI ports through libasound: the list `amidi -l` shows, and a link on one port.
// Raw MIDI rather than the sequencer, which cannot carry a 64519-byte exclusive message whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/links/stream_link.h"

struct _snd_rawmidi;

namespace host {

struct RawMidiPort {
    std::string device;  // "hw:1,0,0", or "hw:1,0" for a device listed as one line
    bool input = false;
    bool output = false;
    std::string name;
    int subdevices = 1;  // for a device listed as one line
};

std::vector<RawMidiPort> raw_midi_ports();

// The ports as `amidi -l` prints them, header first.
std::string format_raw_midi_ports(const std::vector<RawMidiPort>& ports);

class AlsaLink final : public StreamLink {
  public:
    // `name` is an ALSA device ("hw:1,0,0") or part of the name of one listed port that goes
    // both ways. Null with a one-line error when no such port can be opened both ways, or when
    // the name fits more than one (they are listed).
    static std::unique_ptr<AlsaLink> open(const std::string& name, std::string& error);
    ~AlsaLink() override;
    // The ALSA device opened, "hw:1,0,0".
    const std::string& device() const { return device_; }

  protected:
    long write_some(const uint8_t* bytes, size_t count) override;
    long read_some(uint8_t* bytes, size_t count) override;
    int line_descriptor() const override { return in_fd_; }
    unsigned long bytes_dropped() override;
    bool reopen() override;

  private:
    AlsaLink(_snd_rawmidi* in, _snd_rawmidi* out, std::string name, std::string device);
    void close_ports();
    _snd_rawmidi* in_;
    _snd_rawmidi* out_;
    int in_fd_ = -1;
    std::string name_;  // as the user gave it, to find the port again after an unplug
    std::string device_;
};

// The port `name` picks among `ports`: the device to open, or empty with `error` set.
std::string choose_raw_midi_port(const std::vector<RawMidiPort>& ports, const std::string& name,
                                 std::string& error);

}  // namespace host
