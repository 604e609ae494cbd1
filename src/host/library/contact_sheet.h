// The contact sheet: OUT/index.html, a static page with a card for each distinct sample, its
// waveform as the program's own view draws it at zoom 1 (OUT/HASH.png) and a preview written by
// the program's own WAV writer (OUT/HASH.wav).
#pragma once

#include <string>
#include <vector>

#include "host/cli/subcommand_session.h"
#include "host/library/catalogue.h"

namespace host {

// The folder inside the sheet's where its files are written before they are moved in; the run
// makes it before the emulated PC starts, so that it is on a drive.
std::string sheet_work_folder(const std::string& folder);
// False, with the reason in `error`, when the folder or a file of it cannot be written.
bool write_sheet(Session& session, const std::string& folder, const std::vector<LibraryEntry>& entries,
                 std::string& error);

}  // namespace host
