/*
 * Turns the text of import options into values. Each parser works on a local value and stores it
 * only on success, so after an error the caller's variable is unchanged. A time keeps the unit it
 * was typed in until SourceTime::frames is given the file's rate.
 */
#include "host/sound/import_choice.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host {

namespace {

// A finite number, all of `text`.
bool number_of(const std::string& text, double& value) {
    // from_chars stops at the first character that does not fit, so "1.5x" fails on at == end; it
    // also reads "inf" and "nan", which isfinite refuses.
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && at == end && std::isfinite(value);
}

}  // namespace

uint64_t SourceTime::frames(uint32_t rate) const {
    double f = value;
    if (unit == Unit::Seconds) f = value * rate;
    if (unit == Unit::Milliseconds) f = value * rate / 1000;
    // Far beyond any file, and still an exact integer.
    constexpr double LIMIT = 1e15;
    // The cap comes before the rounding because llround has no defined result beyond its range.
    // 250 ms at 48000 gives 12000 frames.
    return static_cast<uint64_t>(std::llround(std::min(f, LIMIT)));
}

std::string parse_source_time(const std::string& text, SourceTime& time) {
    SourceTime t;
    std::string number = text;
    // "ms" is tested before "s", since "250ms" ends with both and would leave "250m".
    if (text.ends_with("ms")) {
        t.unit = SourceTime::Unit::Milliseconds;
        number = text.substr(0, text.size() - 2);
    } else if (text.ends_with("f")) {
        t.unit = SourceTime::Unit::Frames;
        number = text.substr(0, text.size() - 1);
    } else if (text.ends_with("s")) {
        number = text.substr(0, text.size() - 1);
    }
    if (!number_of(number, t.value) || t.value < 0 ||
        (t.unit == SourceTime::Unit::Frames && t.value != std::floor(t.value)))
        return "'" + text + "' is not a time: seconds (1.5), milliseconds (250ms) or frames (48000f)";
    // Tells a typed 0 from an option left out.
    t.given = true;
    time = t;
    return {};
}

std::string parse_mix(const std::string& text, int& channel) {
    if (text == "mean") {
        channel = 0;
    } else if (text == "left") {
        channel = 1;
    } else if (text == "right") {
        channel = 2;
    } else {
        int n = 0;
        const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // 0 is refused because it stands for the mean; whether the file has channel n is not
        // checked here.
        if (ec != std::errc() || at != text.data() + text.size() || n < 1 || n > 0xFFFF)
            return "'" + text + "' is not mean, left, right or a channel number from 1";
        channel = n;
    }
    return {};
}

std::string parse_gain(const std::string& text, double& db) {
    // Beyond these a sample is either silence or a square wave.
    constexpr double LIMIT_DB = 200;
    double value = 0;
    if (!number_of(text, value) || std::fabs(value) > LIMIT_DB)
        return "'" + text + "' is not a gain in dB from -200 to 200";
    db = value;
    return {};
}

}  // namespace host
