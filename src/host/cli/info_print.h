// What `info` prints of a file read into memory: lines for a person, or one JSON object a file
// with stable snake_case keys.
#pragma once

#include <optional>
#include <string>

#include "frame/subcommand_entry.h"
#include "host/sound/sound_codecs.h"

namespace host {

// `text` with each sequence that is not UTF-8 (a file name's bytes may be anything) replaced by U+FFFD.
std::string valid_utf8(const std::string& text);

// A JSON string of `text`: valid UTF-8, quotes and backslashes escaped, control characters as \u00XX.
std::string json_string(const std::string& text);

// The dBFS of a level in 12-bit steps; nothing for silence.
std::optional<double> dbfs_of(double steps);

// `facts`: the import of a sound file; not opened for the program's own formats.
std::string info_text(const std::string& file, const SubcommandInfo& levels, const ImportFacts& facts,
                      uint32_t rate);
std::string info_json(const std::string& file, const SubcommandInfo& levels, const ImportFacts& facts,
                      uint32_t rate);

}  // namespace host
