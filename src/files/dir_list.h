// The DIRECTORY dialog's list: the other drives, the directories and the files of the current
// directory that match a mask, in one far block that grows as a directory needs.
#pragma once

#include <cstdint>

constexpr uint8_t DIR_ENTRY_DRIVE = 0, DIR_ENTRY_DIRECTORY = 1, DIR_ENTRY_FILE = 2;

struct DirEntry {
    char name[16];  // as shown: "[ A: ]", "<SUB>", "PIANO.612"
    uint8_t kind;
};

constexpr uint16_t DIR_LIST_CAPACITY = 256;  // the records a list starts with
constexpr uint16_t DIR_NAME_CELLS = 14;      // the width of a list row

struct DirList {
    DirEntry* entries;  // a far block
    uint16_t count;
    uint16_t capacity;
};

// Lists the current directory: drives in letter order, then directories and files, each sorted.
// 0, with nothing to free, when the block cannot be had or cannot grow to hold every name.
uint8_t dir_list_build(const char* mask, DirList* list);
void dir_list_free(DirList* list);
// The index of the first file entry, or 0 when there is none.
int16_t dir_list_first_file(const DirList* list);

// `rows` list rows from screen row `row`: entries from `first`, list row `sel` highlighted, blank
// rows past the end.
void dir_list_draw(const DirList* list, uint16_t row, uint16_t col, int16_t first, int16_t sel,
                   uint16_t rows);
// List row `index` alone.
void dir_list_draw_row(const DirList* list, uint16_t row, uint16_t col, int16_t first, int16_t index,
                       uint8_t highlighted);
