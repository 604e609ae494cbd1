#include "pc/vector_table.h"

namespace pc {

// A native handler has no machine code; a PUSH stands in for the first byte of its entry.
constexpr uint8_t HANDLER_FIRST_BYTE = 0x50;

uint8_t Vector::first_byte() const {
    switch (kind) {
        case Kind::Null:
            return 0;
        case Kind::Iret:
            return IRET_OPCODE;
        case Kind::Handler:
            return HANDLER_FIRST_BYTE;
        case Kind::Table:
            return table ? table[0] : 0;
    }
    return 0;
}

}  // namespace pc
