// What part of a sound file an import takes, at what level and from which channel: the user's
// choice, from the command line.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// A place or a stretch in a source file: seconds ("1.5"), milliseconds ("250ms") or frames ("48000f").
struct SourceTime {
    enum class Unit { Seconds, Milliseconds, Frames };
    double value = 0;
    Unit unit = Unit::Seconds;
    bool given = false;

    // In frames of a file at `rate`.
    uint64_t frames(uint32_t rate) const;
};

struct ImportChoice {
    SourceTime start;        // the default: the file's start
    SourceTime length;       // not given: to the file's end
    bool normalize = false;  // the taken part's peak to full 12-bit scale
    double gain_db = 0;
    int channel = 0;  // 0: the mean of the channels; N: channel N alone (1: left, 2: right)
};

// One-line errors, or empty when the value is good.
std::string parse_source_time(const std::string& text, SourceTime& time);
std::string parse_mix(const std::string& text, int& channel);
std::string parse_gain(const std::string& text, double& db);

}  // namespace host
