// What korvanta library prints of the catalogue: a line a file, the groups of files that hold one
// sample, the files whose name holds a text, or one JSON object a file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/library/catalogue.h"

namespace host {

// The last part of the path in lower case: what names are sorted and searched by.
std::string name_key(const std::string& path);
// "-6.0 dBFS", "-inf dBFS" for silence.
std::string dbfs_text(const std::optional<double>& level);
// The sample's files by the hash of their store, the groups in the order of their first file.
std::vector<std::vector<const LibraryEntry*>> sample_groups(const std::vector<LibraryEntry>& entries);

void print_catalogue(const std::vector<LibraryEntry>& entries, std::FILE* out);
void print_dupes(const std::vector<LibraryEntry>& entries, std::FILE* out);
// The files whose name (the last part of the path) holds `text`, in any case.
void print_found(const std::vector<LibraryEntry>& entries, const std::string& text, std::FILE* out);
void print_json(const std::vector<LibraryEntry>& entries, std::FILE* out);

}  // namespace host
