#include "host/cli/progress.h"

#include <unistd.h>

#include <algorithm>

namespace host {

namespace {

constexpr int BAR_CELLS = 30;
constexpr pc::Nanoseconds REDRAW_PERIOD = 100 * pc::NS_PER_MS;
constexpr int LINE_STEP = 10;  // percent

int percent_of(uint64_t done, uint64_t total) {
    return total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(done * 100 / total, 100));
}

// "1:05" for the time the rest will take at the rate so far; "-:--" before there is a rate.
std::string time_left(uint64_t done, uint64_t total, pc::Nanoseconds elapsed) {
    if (done == 0 || elapsed == 0) return "-:--";
    const uint64_t rest = total > done ? total - done : 0;
    const uint64_t seconds = static_cast<uint64_t>(static_cast<double>(elapsed) * rest / done / 1e9 + 0.5);
    char text[24];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

Progress::Style Progress::style_for_stderr(bool quiet) {
    if (quiet) return Style::Quiet;
    return isatty(STDERR_FILENO) ? Style::Bar : Style::Lines;
}

void Progress::update(uint64_t done, pc::Nanoseconds now) {
    counted_ = done;
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    // The count of a fetch's blocks can only be guessed: the bar waits at 99 % for the end.
    const uint64_t shown = std::min(done, total_ - std::min<uint64_t>(total_, 1));
    if (style_ == Style::Bar && (now - drawn_at_ >= REDRAW_PERIOD || drawn_at_ == 0)) draw(shown, now);
    if (style_ == Style::Lines && percent_of(shown, total_) >= next_line_) draw(shown, now);
}

void Progress::finish(bool done, pc::Nanoseconds now) {
    if (style_ == Style::Quiet || !started_) return;
    if (done) {
        total_ = std::max(total_, counted_);
        draw(total_, now);
    }
    if (style_ == Style::Bar) std::fputc('\n', out_);
    std::fflush(out_);
}

void Progress::draw(uint64_t done, pc::Nanoseconds now) {
    const int percent = percent_of(done, total_);
    const std::string left = time_left(done, total_, now - start_);
    if (style_ == Style::Bar) {
        const int filled = percent * BAR_CELLS / 100;
        std::fprintf(out_, "\r%s [%s%s] %3d %%  %llu/%llu bytes  %s left ", what_.c_str(),
                     std::string(filled, '#').c_str(), std::string(BAR_CELLS - filled, '.').c_str(), percent,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                     left.c_str());
    } else {
        if (percent < next_line_) return;
        std::fprintf(out_, "%s: %d %% (%llu/%llu bytes, %s left)\n", what_.c_str(), percent,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                     left.c_str());
    }
    std::fflush(out_);
    drawn_at_ = now;
    next_line_ = percent - percent % LINE_STEP + LINE_STEP;
}

// The machine's time may lead the host's by a slice: that lead is the machine's, not the wire's,
// and a line's far end counts from the host's time.
pc::Nanoseconds ProgressLink::on_the_wire(pc::Nanoseconds machine_time) const {
    if (wire_.timing == Timing::Machine) return machine_time;
    return machine_time - wire_.clock.real_time_to(wire_.clock.now());
}

// A byte has crossed no sooner than it was handed over, nor than a byte time after the one before
// it, either way: a line to a host process (a pseudo-terminal) may bring a reply in one burst ahead
// of its wire time, so the time it is read says only that it has come, not that it has crossed.
void ProgressLink::crossed(pc::Nanoseconds at) {
    crossed_ = std::max(crossed_ + wire_.byte_time, at);
}

void ProgressLink::send(uint8_t byte, pc::Nanoseconds now) {
    link_.send(byte, now);
    crossed(on_the_wire(now));
    if (count_ == Count::Sent || count_ == Count::Both) progress_.update(++bytes_, now);
}

// The built-in S612 hands over only what has crossed by the machine's time.
void ProgressLink::receive(std::vector<uint8_t>& out, pc::Nanoseconds now) {
    const size_t before = out.size();
    link_.receive(out, now);
    if (out.size() == before) return;
    if (wire_.timing == Timing::Machine) {
        crossed_ = std::max(crossed_, now);
    } else {
        for (size_t i = before; i < out.size(); ++i) crossed(on_the_wire(now));
    }
    if (count_ == Count::Both) {
        bytes_ += out.size() - before;
        progress_.update(bytes_, now);
    }
}

void ProgressLink::wait_for_the_wire() const {
    wire_.clock.wait_until(crossed_);
}

}  // namespace host
