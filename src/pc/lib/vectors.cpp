/*
 * Reads and writes interrupt vectors after an interrupt point, so due events may run first.
 */
#include "pc/lib/dos.h"
#include "pc/machine.h"

namespace pc {

Vector dos_get_vector(uint8_t n) {
    Machine& m = platform_call();
    return m.vectors().get(n);
}

void dos_set_vector(uint8_t n, const Vector& v) {
    Machine& m = platform_call();
    m.vectors().set(n, v);
}

}  // namespace pc
