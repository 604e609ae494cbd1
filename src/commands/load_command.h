// Load Disk to S612: a sample file is read, drawn and sent to the S612.
#pragma once

#include <cstdint>

int16_t load_to_s612();
