// The DIRECTORY dialog: the user moves through the other drives, the directories and the files
// that match a mask, by keys or mouse, changes drive and directory, and picks a file. The current
// drive and directory stay where the user left them, whether a file was picked or not.
#pragma once

#include <cstdint>

constexpr uint16_t FILE_NAME_BYTES = 13;  // a bare 8.3 name and its NUL
constexpr uint16_t DIR_VIEW_ROWS = 14;

// `result` (at least FILE_NAME_BYTES) gets the picked file's bare name, or stays empty when the
// user cancelled or the list could not be made.
void file_select(const char* mask, char* result);
