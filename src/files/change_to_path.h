// Changing to the drive and directory that a path names.
#pragma once

// Changes the drive only when `path` begins with a drive letter that can be read, and then the
// directory when DOS accepts it; reports nothing.
void change_to_path(const char* path);
