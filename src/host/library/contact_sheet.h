// The contact sheet: OUT/index.html, a static page with a card for each distinct sample, its
// waveform as the program's own view draws it at zoom 1 (OUT/HASH.png) and a preview written by
// the program's own WAV writer (OUT/HASH.wav).
#pragma once

#include <string>
#include <vector>

#include "host/cli/subcommand_session.h"
#include "host/library/catalogue.h"

namespace host {

// False, with the reason in `error`, when the folder or a file of it cannot be written.
bool write_sheet(Session& session, const std::string& folder, const std::vector<LibraryEntry>& entries,
                 std::string& error);

}  // namespace host
