// A MIDI link over any raw byte device: a serial line, a pseudo-terminal, a raw MIDI node.
#pragma once

#include <memory>
#include <string>

#include "host/links/stream_link.h"

namespace host {

class DeviceLink final : public StreamLink {
  public:
    // Opens `path` for reading and writing without blocking; a terminal is set to raw bytes.
    // Null with a one-line error when it cannot be opened.
    static std::unique_ptr<DeviceLink> open(const std::string& path, std::string& error);
    ~DeviceLink() override;
    int descriptor() const override { return fd_; }

  protected:
    long write_some(const uint8_t* bytes, size_t count) override;
    long read_some(uint8_t* bytes, size_t count) override;

  private:
    explicit DeviceLink(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace host
