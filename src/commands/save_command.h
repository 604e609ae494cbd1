// Save S612 to Disk: the S612's sample is fetched and written to a file under a typed name.
#pragma once

#include <cstdint>

int16_t save_to_disk();
