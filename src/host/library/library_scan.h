// A scan: the files under the folders, each one whose size or time is not the catalogue's read
// by the program's own readers on the emulated PC, the catalogue brought up to date in one go.
#pragma once

#include <cstddef>
#include <string>

#include "host/cli/subcommand_session.h"
#include "host/library/catalogue.h"
#include "host/library/library_line.h"

namespace host {

struct ScanStats {
    size_t files = 0;       // found under the folders
    size_t read = 0;        // read by the program this scan
    size_t unchanged = 0;   // kept from the catalogue unread
    size_t unreadable = 0;  // of those read, the ones the readers refused
    size_t dropped = 0;     // gone since the last scan
};

// The one line the scan ends with.
std::string stats_line(const ScanStats& stats);

// False, with the reason in `error`, when the catalogue could not be read or written or a folder
// could not be walked whole; nothing is written then. A file that cannot be read is kept with its
// reason.
bool scan(Session& session, Catalogue& catalogue, const LibraryLine& line, ScanStats& stats,
          std::string& error);

// The file read again into memory by its content, for the contact sheet; false when it no longer
// reads.
bool read_again(Session& session, const std::string& path);

}  // namespace host
