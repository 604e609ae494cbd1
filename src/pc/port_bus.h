// The I/O port space. A device registers handlers for its ports when it is made and gives them back
// when it goes; a port nobody answers floats and reads FFh.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace pc {

constexpr uint8_t FLOATING_BUS = 0xFF;

class PortBus {
  public:
    using Reader = std::function<uint8_t()>;
    using Writer = std::function<void(uint8_t)>;

    void on_read(uint16_t port, Reader r) { readers_[port] = std::move(r); }
    void on_write(uint16_t port, Writer w) { writers_[port] = std::move(w); }
    void release(uint16_t port) {
        readers_.erase(port);
        writers_.erase(port);
    }

    uint8_t in(uint16_t port) const {
        auto it = readers_.find(port);
        return it == readers_.end() ? FLOATING_BUS : it->second();
    }
    void out(uint16_t port, uint8_t v) const {
        auto it = writers_.find(port);
        if (it != writers_.end()) it->second(v);
    }

  private:
    std::unordered_map<uint16_t, Reader> readers_;
    std::unordered_map<uint16_t, Writer> writers_;
};

}  // namespace pc
