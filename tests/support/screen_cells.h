// The characters of a run of text cells, as code page 437 bytes, for tests that compare a field of
// the screen.
#pragma once

#include <string>

#include "host/script/screen_reader.h"

namespace test {

// `count` cells of `row` from `col` on.
inline std::string cells_text(const host::ScreenReader& screen, int row, int col, int count) {
    std::string text;
    for (int c = col; c < col + count; ++c) text += static_cast<char>(screen.cell(row, c).ch);
    return text;
}

inline std::string cells_text(pc::Machine& m, int row, int col, int count) {
    return cells_text(host::ScreenReader(m), row, col, count);
}

}  // namespace test
