// The DIRECTORY dialog's list: the other drives, the directories and the files of the current
// directory that match a mask, in far blocks of records taken as a directory needs them, so that
// any directory fits while far memory lasts.
#pragma once

#include <cstdint>

constexpr uint8_t DIR_ENTRY_DRIVE = 0, DIR_ENTRY_DIRECTORY = 1, DIR_ENTRY_FILE = 2;

struct DirEntry {
    char name[16];  // as shown: "[ A: ]", "<SUB>", "PIANO.612"
    uint8_t kind;
};

constexpr uint16_t DIR_LIST_CAPACITY = 256;  // the records of one far block of the list
constexpr uint16_t DIR_NAME_CELLS = 14;      // the width of a list row

struct DirList {
    DirEntry** blocks;     // a far block of far blocks of DIR_LIST_CAPACITY records
    uint16_t block_count;  // the blocks taken
    uint16_t block_room;   // the blocks the table has room for
    int32_t count;         // the records in use
};

// Lists the current directory: drives in letter order, then directories and files, each sorted.
// 0, with nothing to free, when far memory runs out before every name is held.
uint8_t dir_list_build(const char* mask, DirList* list);
void dir_list_free(DirList* list);
DirEntry* dir_list_entry(const DirList* list, int32_t index);
// The index of the first file entry, or 0 when there is none.
int32_t dir_list_first_file(const DirList* list);

// `rows` list rows from screen row `row`: entries from `first`, list row `sel` highlighted, blank
// rows past the end.
void dir_list_draw(const DirList* list, uint16_t row, uint16_t col, int32_t first, int16_t sel,
                   uint16_t rows);
// List row `index` alone.
void dir_list_draw_row(const DirList* list, uint16_t row, uint16_t col, int32_t first, int16_t index,
                       uint8_t highlighted);
