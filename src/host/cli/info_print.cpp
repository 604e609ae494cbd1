/*
 * Formats the levels and import facts of a sample file as indented lines or as one JSON object.
 * Both forms take their sample counts from import_figures, so they agree with the import report,
 * and both leave out the source's figures when the file was not opened as a sound file. Text bound
 * for JSON passes through valid_utf8 before it is escaped. dbfs_of returns nothing for silence,
 * and each form puts its own word there.
 */
#include "host/cli/info_print.h"

#include <cmath>
#include <cstdio>

#include "host/cli/import_report.h"
#include "host/cli/subcommand_line.h"

namespace host {

namespace {

constexpr double FULL_SCALE = 2048;  // 12-bit steps from the centre to full scale

// dBFS of a level in 12-bit steps, `none` for silence.
std::string dbfs(double steps, const char* none) {
    const std::optional<double> level = dbfs_of(steps);
    if (!level) return none;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *level);
    return text;
}

std::string format_of(const std::string& file, const ImportFacts& facts) {
    // A file not opened as sound is named by its extension, in capitals and with the dot, as
    // ".612".
    return facts.opened ? facts.info.format : upper_extension(file);
}

std::string hex_bytes(const uint8_t* bytes, size_t count, const char* between) {
    std::string out;
    // Two hex digits and the terminator fit; a byte never gives more.
    char b[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        out += (i ? between : "") + std::string(b);
    }
    return out;
}

// `format` goes to snprintf as it stands, so it must hold exactly one conversion, for a double; a
// result over 63 characters is cut.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The sound file's own lines: its source and what the import took.
std::string sound_lines(const ImportFacts& facts, uint32_t rate, uint32_t store) {
    const pc::SoundFileInfo& info = facts.info;
    std::string out =
        "  source     " + std::to_string(info.rate) + " Hz " + std::to_string(info.channels) + " ch";
    if (info.bits) out += " " + std::to_string(info.bits) + " bit";
    out += ", " + std::to_string(facts.source_frames) + " frames, " +
           printed("%.3f s", static_cast<double>(facts.source_frames) / info.rate) + "\n";
    const ImportFigures f = import_figures(facts, store);
    out += "  import     " + std::to_string(f.taken) + " samples at " + std::to_string(rate) + " Hz";
    if (f.cut) out += ", " + std::to_string(f.cut) + " cut";
    if (f.padded) out += ", " + std::to_string(f.padded) + " padded";
    out += ", " + std::to_string(facts.clipped) + " clipped\n";
    return out;
}

// Whether a well-formed UTF-8 sequence starts at `at`; `taken` is its length, or the length of the
// bad one (its longest start that could have been well-formed, at least one byte).
bool utf8_at(const std::string& s, size_t at, size_t& taken) {
    const auto c = static_cast<unsigned char>(s[at]);
    // At least one byte is taken, so a caller that steps by `taken` moves on even past a bad byte.
    taken = 1;
    if (c < 0x80) return true;
    size_t more = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range; the rest are 80..BF
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        // 80..BF only continue a sequence, C0 and C1 could only start overlong forms, and F5 and
        // up would pass U+10FFFF.
        return false;
    }
    // The narrowed range holds for the second byte alone; the loop's step widens it again. E2 82
    // 41 fails at 41 with `taken` 2, so 41 is then read afresh as the letter A.
    for (; more; --more, low = 0x80, high = 0xBF) {
        if (at + taken >= s.size()) return false;
        const auto next = static_cast<unsigned char>(s[at + taken]);
        if (next < low || next > high) return false;
        ++taken;
    }
    return true;
}

}  // namespace

std::optional<double> dbfs_of(double steps) {
    // The logarithm has no finite value at zero, so silence has to leave here.
    if (steps <= 0) return std::nullopt;
    // A level of 2048 steps gives 0 dBFS, 1024 gives about -6.02.
    return 20 * std::log10(steps / FULL_SCALE);
}

std::string valid_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The condition runs before the branch chosen by it, so `taken` is already set when substr and
    // the loop's step use it.
    for (size_t at = 0, taken = 0; at < text.size(); at += taken)
        out += utf8_at(text, at, taken) ? text.substr(at, taken) : "\xEF\xBF\xBD";
    return out;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    // The byte must be unsigned: where char is signed, bytes from 80 up would be negative and pass
    // for control characters below.
    for (const unsigned char c : valid_utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char e[8];
            std::snprintf(e, sizeof e, "\\u%04X", c);
            out += e;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string info_text(const std::string& file, const SubcommandInfo& levels, const ImportFacts& facts,
                      uint32_t rate) {
    std::string out = file + "\n  format     " + format_of(file, facts) + "\n";
    if (facts.opened) out += sound_lines(facts, rate, levels.samples);
    out += "  settings   " + hex_bytes(levels.settings, sizeof levels.settings, " ") + "\n";
    // For an opened sound file the silent padding does not count as length; for other files the
    // whole store does.
    const uint32_t length = facts.opened ? import_figures(facts, levels.samples).taken : levels.samples;
    out += "  length     " + std::to_string(length) + " samples\n";
    out += "  peak       " + std::to_string(levels.peak) +
           printed(" (%.1f %%, ", 100.0 * levels.peak / FULL_SCALE) + dbfs(levels.peak, "-inf") + " dBFS)\n";
    out += "  rms        " + printed("%.1f", levels.rms) +
           printed(" (%.1f %%, ", 100.0 * levels.rms / FULL_SCALE) + dbfs(levels.rms, "-inf") + " dBFS)\n";
    out += "  dc offset  " + printed("%.2f", levels.dc_offset) + "\n";
    return out;
}

std::string info_json(const std::string& file, const SubcommandInfo& levels, const ImportFacts& facts,
                      uint32_t rate) {
    std::string out = "{\"file\": " + json_string(file) +
                      ", \"format\": " + json_string(format_of(file, facts)) + ", \"settings\": \"" +
                      hex_bytes(levels.settings, sizeof levels.settings, "") + "\"";
    uint32_t length = levels.samples;
    // A reader of the JSON must expect these keys to be absent for a file not opened as sound.
    if (facts.opened) {
        const pc::SoundFileInfo& info = facts.info;
        const ImportFigures f = import_figures(facts, levels.samples);
        length = f.taken;
        out += ", \"source_rate\": " + std::to_string(info.rate) +
               ", \"source_channels\": " + std::to_string(info.channels) +
               ", \"source_bits\": " + std::to_string(info.bits) +
               ", \"source_frames\": " + std::to_string(facts.source_frames) + ", \"source_seconds\": " +
               printed("%.6f", static_cast<double>(facts.source_frames) / info.rate) +
               ", \"rate\": " + std::to_string(rate) + ", \"cut_samples\": " + std::to_string(f.cut) +
               ", \"padded_samples\": " + std::to_string(f.padded) +
               ", \"clipped_samples\": " + std::to_string(facts.clipped) + ", \"broken_off_after_frames\": " +
               (facts.broke_off ? std::to_string(facts.frames_found) : "null");
    }
    // Silence gives null here and not "-inf", since JSON has no number for minus infinity.
    out += ", \"length_samples\": " + std::to_string(length) +
           ", \"peak_steps\": " + std::to_string(levels.peak) +
           ", \"peak_dbfs\": " + dbfs(levels.peak, "null") +
           ", \"rms_steps\": " + printed("%.3f", levels.rms) + ", \"rms_dbfs\": " + dbfs(levels.rms, "null") +
           ", \"dc_offset_steps\": " + printed("%.3f", levels.dc_offset) + "}\n";
    return out;
}

}  // namespace host
