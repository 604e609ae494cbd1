/*
 * The DOS code is the index into this table, so the order of the texts must not change, and a code
 * above 12 must not be looked up.
 */
#include "data/critical_error_texts.h"

const char* const critical_error_texts[CRITICAL_ERROR_CODES] = {
    "Disk is write-protected",  // 0
    "Unknown unit",             // 1
    "Drive not ready",          // 2
    "Unknown Command",          // 3
    "Data error (Bad CRC)",     // 4
    "Bad request",              // 5
    "Seek error",               // 6
    "Unknown media type",       // 7
    "Sector not found",         // 8
    "Printer out of paper",     // 9
    "Write fault",              // 10
    "Read fault",               // 11
    "General failure",          // 12
};
