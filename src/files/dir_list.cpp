/*
 * Collects drives, directories and matching files into one list and draws parts of it as rows of
 * text. The records lie in far blocks of DIR_LIST_CAPACITY entries reached through a table of
 * block pointers, and dir_list_entry turns an index into a place there for all the other code.
 * dir_list_build appends the three groups in turn, sorting directories and files each within their
 * own range. Its caller draws from the list and gives the memory back with dir_list_free.
 */
#include "files/dir_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/lib/dos.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint16_t MAX_BLOCKS = 65536 / sizeof(DirEntry*);  // a far block holds at most 64 KiB
constexpr uint16_t FIRST_TABLE_ROOM = 16;
constexpr uint8_t ROW_ATTRIBUTE = 0x30, HIGHLIGHT_ATTRIBUTE = 0x1F;

DirEntry** allocate_table(uint16_t room) {
    return reinterpret_cast<DirEntry**>(pc::dos_alloc_far(uint32_t{room} * sizeof(DirEntry*)));
}

// The table of blocks doubles when it is full: only the pointers move, never the records.
bool table_grow(DirList* list) {
    if (list->block_room == MAX_BLOCKS) return false;
    const auto room = static_cast<uint16_t>(std::min<uint32_t>(2u * list->block_room, MAX_BLOCKS));
    // The old table is freed only after the copy, so when this allocation fails the list is still
    // whole and can be freed as usual.
    DirEntry** table = allocate_table(room);
    if (!table) return false;
    std::memcpy(table, list->blocks, list->block_count * sizeof(DirEntry*));
    pc::dos_free_far(reinterpret_cast<uint8_t*>(list->blocks));
    list->blocks = table;
    list->block_room = room;
    return true;
}

// block_count rises only once the block exists, so dir_list_free meets no empty slots in the
// table.
bool block_add(DirList* list) {
    if (list->block_count == list->block_room && !table_grow(list)) return false;
    uint8_t* block = pc::dos_alloc_far(DIR_LIST_CAPACITY * sizeof(DirEntry));
    if (!block) return false;
    list->blocks[list->block_count++] = reinterpret_cast<DirEntry*>(block);
    return true;
}

bool append(DirList* list, const char* name, uint8_t kind) {
    // True when all blocks are full, and also for an empty list, where 0 == 0 brings in the first
    // block.
    if (list->count == int32_t{list->block_count} * DIR_LIST_CAPACITY && !block_add(list)) return false;
    DirEntry& e = *dir_list_entry(list, list->count++);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.kind = kind;
    return true;
}

bool append_drives(DirList* list) {
    const uint8_t current = pc::dos_get_drive();
    // Selecting the drive that is already current changes nothing; the call is made for its
    // result, the number of drives.
    const uint8_t drives = pc::dos_select_drive(current);
    for (uint8_t d = 0; d < drives; ++d) {
        const char name[] = {'[', ' ', static_cast<char>('A' + d), ':', ' ', ']', '\0'};
        if (d != current && !append(list, name, DIR_ENTRY_DRIVE)) return false;
    }
    return true;
}

// The entries a search finds whose attributes hold all of `required`.
bool append_found(DirList* list, const char* mask, uint16_t search, uint16_t required, uint8_t kind) {
    pc::DosFindData found;
    for (int16_t r = pc::dos_find_first(mask, search, &found); r == 0; r = pc::dos_find_next(&found))
        if ((found.attributes & required) == required && !append(list, found.name, kind)) return false;
    return true;
}

bool name_less(const DirList* list, int32_t a, int32_t b) {
    return std::strcmp(dir_list_entry(list, a)->name, dir_list_entry(list, b)->name) < 0;
}

void entries_swap(const DirList* list, int32_t a, int32_t b) {
    std::swap(*dir_list_entry(list, a), *dir_list_entry(list, b));
}

// Heap order below `root` within the `count` entries from `start`.
void sift_down(const DirList* list, int32_t start, int32_t root, int32_t count) {
    for (int32_t child = 2 * root + 1; child < count; child = 2 * root + 1) {
        if (child + 1 < count && name_less(list, start + child, start + child + 1)) ++child;
        if (!name_less(list, start + root, start + child)) return;
        entries_swap(list, start + root, start + child);
        root = child;
    }
}

// Ascending byte order of the names, kinds moving with their names, as the C string comparison
// gives it: unsigned characters. A heap sort: the records lie in many blocks, and it needs no
// memory of its own.
void dir_list_sort(const DirList* list, int32_t start, int32_t count) {
    // The first loop builds a heap with the largest name on top; the second swaps it to the end
    // and repairs the shorter heap. C A B is already a heap, then becomes B A C and finally A B C.
    // With 0 or 1 entries neither loop runs.
    for (int32_t root = count / 2 - 1; root >= 0; --root) sift_down(list, start, root, count);
    for (int32_t end = count - 1; end > 0; --end) {
        entries_swap(list, start, start + end);
        sift_down(list, start, 0, end);
    }
}

// "." sorts before ".." only as the bare names do, so the brackets go on after the sort.
void bracket_directories(DirList* list, int32_t start) {
    for (int32_t i = start; i < list->count; ++i) {
        char* name = dir_list_entry(list, i)->name;
        // Leaves room for both brackets and the terminator. For GAMES the length is 5: the letters
        // move to 1 to 5, the closing bracket goes to 6 and the terminator to 7.
        const size_t length = std::min(std::strlen(name), sizeof dir_list_entry(list, i)->name - 3);
        std::memmove(name + 1, name, length);
        name[0] = '<';
        name[length + 1] = '>';
        name[length + 2] = '\0';
    }
}

bool list_fill(const char* mask, DirList* list) {
    if (!append_drives(list)) return false;
    // Each group's start is noted before it is appended. With 3 drives and 5 directories,
    // directories is 3 and files is 8, so neither sort disturbs an earlier group.
    const int32_t directories = list->count;
    if (!append_found(list, "*.*", pc::DOS_ATTR_DIRECTORY, pc::DOS_ATTR_DIRECTORY, DIR_ENTRY_DIRECTORY))
        return false;
    dir_list_sort(list, directories, list->count - directories);
    bracket_directories(list, directories);
    const int32_t files = list->count;
    if (!append_found(list, mask, pc::DOS_ATTR_READ_ONLY, 0, DIR_ENTRY_FILE)) return false;
    dir_list_sort(list, files, list->count - files);
    return true;
}

// The name padded to the row's width; a row past the last entry is blank and never highlighted.
void row_put(const DirList* list, uint16_t row, uint16_t col, int32_t index, bool highlighted) {
    const bool exists = index >= 0 && index < list->count;
    char text[DIR_NAME_CELLS + 1];
    // The width pads a short name and the precision cuts a long one, so a redraw covers whatever
    // the row held before.
    std::snprintf(text, sizeof text, "%-*.*s", DIR_NAME_CELLS, DIR_NAME_CELLS,
                  exists ? dir_list_entry(list, index)->name : "");
    cursor_set(row, col);
    put_string(text, exists && highlighted ? HIGHLIGHT_ATTRIBUTE : ROW_ATTRIBUTE);
}

}  // namespace

// On failure everything allocated so far is freed and the list is left empty, so the caller has
// nothing to clean up.
uint8_t dir_list_build(const char* mask, DirList* list) {
    *list = DirList{allocate_table(FIRST_TABLE_ROOM), 0, FIRST_TABLE_ROOM, 0};
    if (list->blocks && list_fill(mask, list)) return 1;
    dir_list_free(list);
    return 0;
}

void dir_list_free(DirList* list) {
    // The blocks go first, because their addresses are known only from the table.
    for (uint16_t b = 0; b < list->block_count; ++b)
        pc::dos_free_far(reinterpret_cast<uint8_t*>(list->blocks[b]));
    pc::dos_free_far(reinterpret_cast<uint8_t*>(list->blocks));
    *list = DirList{};
}

// The index is not checked and must be below count. Growing the list leaves the address valid, but
// a sort may put another record there.
DirEntry* dir_list_entry(const DirList* list, int32_t index) {
    return &list->blocks[index / DIR_LIST_CAPACITY][index % DIR_LIST_CAPACITY];
}

// Files are the last group and sorted, so this is the first file by name. 0 also comes back when
// there is no file.
int32_t dir_list_first_file(const DirList* list) {
    for (int32_t i = 0; i < list->count; ++i)
        if (dir_list_entry(list, i)->kind == DIR_ENTRY_FILE) return i;
    return 0;
}

// `sel` counts from the top row drawn, not from the start of the list: with `first` 20 and `sel`
// 3, entry 23 is highlighted.
void dir_list_draw(const DirList* list, uint16_t row, uint16_t col, int32_t first, int16_t sel,
                   uint16_t rows) {
    mouse_hide();
    for (uint16_t i = 0; i < rows; ++i)
        row_put(list, static_cast<uint16_t>(row + i), col, first + i, i == sel);
    mouse_show();
}

// Redraws a single row, so a highlight can move without drawing the whole list. `index` is
// relative to `first`, like `sel` above.
void dir_list_draw_row(const DirList* list, uint16_t row, uint16_t col, int32_t first, int16_t index,
                       uint8_t highlighted) {
    mouse_hide();
    row_put(list, static_cast<uint16_t>(row + index), col, first + index, highlighted);
    mouse_show();
}
