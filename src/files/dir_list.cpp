#include "files/dir_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/lib/dos.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint16_t MAX_CAPACITY = 65536 / sizeof(DirEntry);  // a far block holds at most 64 KiB
constexpr uint8_t ROW_ATTRIBUTE = 0x30, HIGHLIGHT_ATTRIBUTE = 0x1F;

DirEntry* allocate(uint16_t capacity) {
    return reinterpret_cast<DirEntry*>(pc::dos_alloc_far(uint32_t{capacity} * sizeof(DirEntry)));
}

bool grow(DirList* list) {
    if (list->capacity == MAX_CAPACITY) return false;
    const auto capacity = static_cast<uint16_t>(std::min<uint32_t>(2u * list->capacity, MAX_CAPACITY));
    DirEntry* entries = allocate(capacity);
    if (!entries) return false;
    std::memcpy(entries, list->entries, list->count * sizeof(DirEntry));
    pc::dos_free_far(reinterpret_cast<uint8_t*>(list->entries));
    list->entries = entries;
    list->capacity = capacity;
    return true;
}

bool append(DirList* list, const char* name, uint8_t kind) {
    if (list->count == list->capacity && !grow(list)) return false;
    DirEntry& e = list->entries[list->count++];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.kind = kind;
    return true;
}

bool append_drives(DirList* list) {
    const uint8_t current = pc::dos_get_drive();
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

// Ascending byte order of the names, kinds moving with their names, as the C string comparison
// gives it: unsigned characters.
void dir_list_sort(DirList* list, uint16_t start, uint16_t count) {
    std::sort(list->entries + start, list->entries + start + count,
              [](const DirEntry& a, const DirEntry& b) { return std::strcmp(a.name, b.name) < 0; });
}

// "." sorts before ".." only as the bare names do, so the brackets go on after the sort.
void bracket_directories(DirList* list, uint16_t start) {
    for (uint16_t i = start; i < list->count; ++i) {
        char* name = list->entries[i].name;
        const size_t length = std::min(std::strlen(name), sizeof list->entries[i].name - 3);
        std::memmove(name + 1, name, length);
        name[0] = '<';
        name[length + 1] = '>';
        name[length + 2] = '\0';
    }
}

bool list_fill(const char* mask, DirList* list) {
    if (!append_drives(list)) return false;
    const uint16_t directories = list->count;
    if (!append_found(list, "*.*", pc::DOS_ATTR_DIRECTORY, pc::DOS_ATTR_DIRECTORY, DIR_ENTRY_DIRECTORY))
        return false;
    dir_list_sort(list, directories, static_cast<uint16_t>(list->count - directories));
    bracket_directories(list, directories);
    const uint16_t files = list->count;
    if (!append_found(list, mask, pc::DOS_ATTR_READ_ONLY, 0, DIR_ENTRY_FILE)) return false;
    dir_list_sort(list, files, static_cast<uint16_t>(list->count - files));
    return true;
}

// The name padded to the row's width; a row past the last entry is blank and never highlighted.
void row_put(const DirList* list, uint16_t row, uint16_t col, int32_t index, bool highlighted) {
    const bool exists = index >= 0 && index < list->count;
    char text[DIR_NAME_CELLS + 1];
    std::snprintf(text, sizeof text, "%-*.*s", DIR_NAME_CELLS, DIR_NAME_CELLS,
                  exists ? list->entries[index].name : "");
    cursor_set(row, col);
    put_string(text, exists && highlighted ? HIGHLIGHT_ATTRIBUTE : ROW_ATTRIBUTE);
}

}  // namespace

uint8_t dir_list_build(const char* mask, DirList* list) {
    *list = DirList{allocate(DIR_LIST_CAPACITY), 0, DIR_LIST_CAPACITY};
    if (list->entries && list_fill(mask, list)) return 1;
    dir_list_free(list);
    return 0;
}

void dir_list_free(DirList* list) {
    pc::dos_free_far(reinterpret_cast<uint8_t*>(list->entries));
    *list = DirList{};
}

int16_t dir_list_first_file(const DirList* list) {
    for (uint16_t i = 0; i < list->count; ++i)
        if (list->entries[i].kind == DIR_ENTRY_FILE) return static_cast<int16_t>(i);
    return 0;
}

void dir_list_draw(const DirList* list, uint16_t row, uint16_t col, int16_t first, int16_t sel,
                   uint16_t rows) {
    mouse_hide();
    for (uint16_t i = 0; i < rows; ++i)
        row_put(list, static_cast<uint16_t>(row + i), col, int32_t{first} + i, i == sel);
    mouse_show();
}

void dir_list_draw_row(const DirList* list, uint16_t row, uint16_t col, int16_t first, int16_t index,
                       uint8_t highlighted) {
    mouse_hide();
    row_put(list, static_cast<uint16_t>(row + index), col, int32_t{first} + index, highlighted);
    mouse_show();
}
