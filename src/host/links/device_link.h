// A MIDI link over any raw byte device: a serial line, a pseudo-terminal, a raw MIDI node.
#pragma once

#include <memory>
#include <string>

#include "host/links/stream_link.h"

namespace host {

class DeviceLink final : public StreamLink {
  public:
    // MIDI's own rate, set on a real serial port unless the name gives another.
    static constexpr unsigned MIDI_BAUD = 31250;

    // Opens `name`, a path with an optional "@BAUD", for reading and writing without blocking; a
    // terminal is set to raw bytes (and a serial port to its speed). Null with a one-line error
    // when it cannot be opened or set up.
    static std::unique_ptr<DeviceLink> open(const std::string& name, std::string& error);
    ~DeviceLink() override;

  protected:
    long write_some(const uint8_t* bytes, size_t count) override;
    long read_some(uint8_t* bytes, size_t count) override;
    int line_descriptor() const override { return fd_; }
    bool reopen() override;

  private:
    DeviceLink(int fd, std::string path, unsigned baud) : fd_(fd), path_(std::move(path)), baud_(baud) {}
    int fd_;
    std::string path_;
    unsigned baud_;
};

}  // namespace host
