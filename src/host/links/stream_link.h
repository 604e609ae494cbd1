// A MIDI link over a host byte stream that never blocks the machine: bytes wait, in order, and go
// in bursts: before the machine sleeps, or once a burst's worth waits. At most about one
// wire-second of them waits; beyond that the link is not ready and the card turns busy, as it does
// in front of a slow line. The stream is read after each sleep and at most once a millisecond
// between, not at every look of the program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/backends.h"

namespace host {

class StreamLink : public pc::MidiLink {
  public:
    // 31250 baud carries 3125 bytes a second.
    static constexpr size_t WAITING_LIMIT = 3125;

    void send(uint8_t byte, pc::Nanoseconds now) override;
    void before_wait() override;
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override;
    // A real line says nothing of its future; its descriptor wakes the machine's waits.
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override { return UINT64_MAX; }
    // A link that has failed, or lost a byte, takes nothing more: what the program sends after
    // it times out as on a stuck card.
    bool ready() const override { return !failed_ && waiting_.size() - waiting_from_ < WAITING_LIMIT; }

  protected:
    // Bytes taken or given, 0 when the stream has no room or nothing now, -1 when it has failed.
    virtual long write_some(const uint8_t* bytes, size_t count) = 0;
    virtual long read_some(uint8_t* bytes, size_t count) = 0;
    // For the stream's destructor: lets waiting bytes go while the stream still takes them.
    void drain();

  private:
    void flush();
    bool time_to_look();

    std::vector<uint8_t> waiting_;
    uint64_t next_look_ = 0;  // host nanoseconds
    size_t waiting_from_ = 0;
    bool failed_ = false;
};

}  // namespace host
