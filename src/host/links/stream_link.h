// A MIDI link over a host byte stream that never blocks the machine: bytes wait, in order, and go
// in bursts: before the machine sleeps, or once a burst's worth waits. At most about one
// wire-second of them waits; beyond that the link is not ready and the card turns busy, as it does
// in front of a slow line. The stream is read after each sleep and at most once a millisecond
// between, not at every look of the program's, into a queue of the link's own that holds at most
// a kernel buffer's worth: the line is left readable only while that queue has room, so a byte
// nobody asked for wakes the machine's wait once, and a peer that floods costs no memory.
// A line that hangs up or errs has failed: it gives no descriptor to wait on, takes nothing, and
// is opened again, at most once a second, when the machine next waits on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "pc/backends.h"

namespace host {

class StreamLink : public pc::MidiLink {
  public:
    // 31250 baud carries 3125 bytes a second.
    static constexpr size_t WAITING_LIMIT = 3125;
    // What arrived and waits for the card: a kernel's raw MIDI buffer holds as much.
    static constexpr size_t ARRIVED_LIMIT = 4096;

    void send(uint8_t byte, pc::Nanoseconds now) override;
    void before_wait() override;
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override;
    // A real line says nothing of its future; its descriptor wakes the machine's waits.
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override { return UINT64_MAX; }
    // A link that has failed, or lost a byte, takes nothing more: what the program sends after
    // it times out as on a stuck card.
    bool ready() const override { return !failed_ && waiting_.size() - waiting_from_ < WAITING_LIMIT; }
    // The line, while its bytes have somewhere to go; none once it has failed.
    int descriptor() const final;

    bool failed() const { return failed_; }
    // How often the line has failed since it was opened.
    unsigned failures() const { return failures_; }
    // Exclusive messages the link had to end with an F7 of its own: the line stopped taking bytes
    // inside one and the sender went on to another, or the link closed inside one.
    unsigned messages_ended() const { return messages_ended_; }
    // Called with true when the line fails, false when it has been opened again.
    void on_change(std::function<void(bool gone)> told) { told_ = std::move(told); }
    // Ends an exclusive message left open, then lets the waiting bytes go while the line takes
    // them, giving up after `patience` without progress (a close waits as long). True when every
    // byte left.
    static constexpr std::chrono::milliseconds DRAIN_PATIENCE{1000};
    bool drain(std::chrono::milliseconds patience = DRAIN_PATIENCE);
    size_t bytes_waiting() const { return waiting_.size() - waiting_from_; }

  protected:
    // Bytes taken or given, 0 when the stream has no room or nothing now, -1 when it has failed.
    virtual long write_some(const uint8_t* bytes, size_t count) = 0;
    virtual long read_some(uint8_t* bytes, size_t count) = 0;
    virtual int line_descriptor() const = 0;
    // Bytes the line itself dropped since the last look (a kernel's overrun count).
    virtual unsigned long bytes_dropped() { return 0; }
    // Closes the failed line and opens it again; false while it cannot be opened.
    virtual bool reopen() = 0;

  private:
    void flush();
    void take_line();
    void look_for_hang_up();
    void fail();
    void try_reopen();
    void end_open_message();
    bool time_to_look();

    std::vector<uint8_t> waiting_;
    std::deque<uint8_t> arrived_;
    uint64_t next_look_ = 0;    // host nanoseconds
    uint64_t next_reopen_ = 0;  // host nanoseconds
    size_t waiting_from_ = 0;
    bool failed_ = false;
    bool in_exclusive_ = false;  // an F0 went out and its F7 not yet
    bool stalled_ = false;       // the line stopped taking bytes inside that message
    unsigned failures_ = 0;
    unsigned messages_ended_ = 0;
    std::function<void(bool)> told_;
};

}  // namespace host
