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
    // `name` is an ALSA device ("hw:1,0,0") or part of a listed port's name. Null with a one-line
    // error when no such port can be opened both ways.
    static std::unique_ptr<AlsaLink> open(const std::string& name, std::string& error);
    ~AlsaLink() override;
    int descriptor() const override { return in_fd_; }

  protected:
    long write_some(const uint8_t* bytes, size_t count) override;
    long read_some(uint8_t* bytes, size_t count) override;

  private:
    AlsaLink(_snd_rawmidi* in, _snd_rawmidi* out);
    _snd_rawmidi* in_;
    _snd_rawmidi* out_;
    int in_fd_ = -1;
};

}  // namespace host
