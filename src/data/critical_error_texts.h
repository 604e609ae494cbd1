// What each DOS critical-error code means, as the file error window shows it.
#pragma once

#include <cstdint>

constexpr uint8_t CRITICAL_ERROR_CODES = 13;  // DOS codes 0 to 12

extern const char* const critical_error_texts[CRITICAL_ERROR_CODES];
