// A transfer's progress on standard error: on a terminal a bar with the percent, the bytes and the
// time left, redrawn in place; otherwise one line at every 10 %. Quiet shows nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/backends.h"
#include "pc/clock.h"

namespace host {

class Progress {
  public:
    enum class Style { Quiet, Bar, Lines };
    Progress(std::string what, uint64_t total, Style style, std::FILE* out)
        : what_(std::move(what)), total_(total), style_(style), out_(out) {}
    // The style for standard error: quiet when asked, a bar on a terminal, lines otherwise.
    static Style style_for_stderr(bool quiet);

    void update(uint64_t done, pc::Nanoseconds now);
    // Ends the bar's line; a transfer that went shows 100 % first, with the bytes it counted when
    // they were more than the total (a fetch in smaller blocks).
    void finish(bool done, pc::Nanoseconds now);

  private:
    void draw(uint64_t done, pc::Nanoseconds now);

    std::string what_;
    uint64_t total_;
    uint64_t counted_ = 0;
    Style style_;
    std::FILE* out_;
    bool started_ = false;
    pc::Nanoseconds start_ = 0;
    pc::Nanoseconds drawn_at_ = 0;
    int next_line_ = 10;  // the percent of the next line
};

// The cable with a byte count on it: the bytes going out, or those crossing both ways, are the
// transfer's progress. Every byte, out or in, crosses the wire `byte_time` after the one before it
// at the soonest (0 for a card that does not pace).
class ProgressLink final : public pc::MidiLink {
  public:
    enum class Count { Sent, Both };
    // Whose time the far end keeps: the built-in S612 the machine's, a line to the world the host's.
    enum class Timing { Machine, Host };
    struct Wire {
        pc::Nanoseconds byte_time;
        Timing timing;
        pc::Clock& clock;
    };
    ProgressLink(pc::MidiLink& link, Progress& progress, Count count, Wire wire)
        : link_(link), progress_(progress), count_(count), wire_(wire) {}
    void send(uint8_t byte, pc::Nanoseconds now) override;
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override;
    pc::Nanoseconds next_arrival(pc::Nanoseconds now) const override { return link_.next_arrival(now); }
    bool ready() const override { return link_.ready(); }
    int descriptor() const override { return link_.descriptor(); }
    void before_wait() override { link_.before_wait(); }
    // The end of a transfer on the host: no sooner than its last byte has crossed the wire.
    void wait_for_the_wire() const;

  private:
    pc::Nanoseconds on_the_wire(pc::Nanoseconds machine_time) const;
    void crossed(pc::Nanoseconds at);

    pc::MidiLink& link_;
    Progress& progress_;
    Count count_;
    Wire wire_;
    uint64_t bytes_ = 0;
    pc::Nanoseconds crossed_ = 0;  // when the last byte counted had crossed the wire
};

}  // namespace host
