// The I/O port space. A device registers handlers for its ports when it is made and gives them back
// when it goes; a port nobody answers floats and reads FFh.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "pc/zeroed_memory.h"

namespace pc {

constexpr uint8_t FLOATING_BUS = 0xFF;

// A device's handler for a port: its code and the state it runs on, called through one plain
// function pointer (a program writes the video card's ports by the hundred thousand).
template <class R, class... Args>
class PortHandler {
  public:
    PortHandler() = default;
    // Implicit, so that a device passes its lambda as it is.
    template <class F>
    requires(!std::is_same_v<F, PortHandler>) PortHandler(F f)
        : held_(std::make_shared<F>(std::move(f))),
          call_([](void* held, Args... args) -> R { return (*static_cast<F*>(held))(args...); }) {}

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... args) const { return call_(held_.get(), args...); }

  private:
    std::shared_ptr<void> held_;
    R (*call_)(void*, Args...) = nullptr;
};

class PortBus {
  public:
    using Reader = PortHandler<uint8_t>;
    using Writer = PortHandler<void, uint8_t>;
    using WordWriter = PortHandler<void, uint16_t>;

    void on_read(uint16_t port, Reader r) { handlers(port).read = std::move(r); }
    void on_write(uint16_t port, Writer w) { handlers(port).write = std::move(w); }
    // A card that takes a word at `port` as its two byte writes (the low byte at `port`, the high
    // at the next) in one call: an index register and the data register after it.
    void on_write_word(uint16_t port, WordWriter w) { handlers(port).write_word = std::move(w); }
    void release(uint16_t port) {
        if (slots_[port]) handlers_[slots_[port] - 1] = {};
    }

    uint8_t in(uint16_t port) const {
        const uint16_t slot = slots_[port];
        return slot && handlers_[slot - 1].read ? handlers_[slot - 1].read() : FLOATING_BUS;
    }
    void out(uint16_t port, uint8_t v) const {
        const uint16_t slot = slots_[port];
        if (slot && handlers_[slot - 1].write) handlers_[slot - 1].write(v);
    }
    // OUT DX, AX: the bus splits the word into a byte at the port and a byte at the next.
    void out_word(uint16_t port, uint16_t v) const {
        const uint16_t slot = slots_[port];
        if (slot && handlers_[slot - 1].write_word) return handlers_[slot - 1].write_word(v);
        out(port, static_cast<uint8_t>(v));
        out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(v >> 8));
    }

  private:
    struct Handlers {
        Reader read;
        Writer write;
        WordWriter write_word;
    };
    static constexpr size_t PORTS = 0x10000;

    Handlers& handlers(uint16_t port) {
        if (!slots_[port]) {
            handlers_.emplace_back();
            slots_[port] = static_cast<uint16_t>(handlers_.size());
        }
        return handlers_[slots_[port] - 1];
    }

    // A program writes the video card's ports by the hundred thousand: a port finds its handlers
    // by its number, 0 where it has none, without a hash.
    ZeroedArray<uint16_t> slots_ = zeroed_array<uint16_t>(PORTS);
    std::vector<Handlers> handlers_;  // a few dozen ports, each kept once registered
};

}  // namespace pc
