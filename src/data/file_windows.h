// The stored windows of the sample files and of Save S612 to Disk.
#pragma once

#include "screen/windows.h"

// 22 x 21: the DIRECTORY dialog, its list frame, scroll bar and the CANCEL and OK buttons.
extern const WindowImage directory_window;
// 47 x 5: "Enter Filename for Storage:" over a 41-cell input area on its row 3, columns 3 to 43.
extern const WindowImage filename_window;
