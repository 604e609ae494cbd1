// The 256 interrupt vectors at 0000:0000. An entry is empty (null), an IRET stub, a handler, or a
// far pointer to a data table (the font vectors 1Fh and 43h).
#pragma once

#include <array>
#include <cstdint>

#include "pc/registers.h"

namespace pc {

constexpr uint8_t IRET_OPCODE = 0xCF;

struct Vector {
    enum class Kind : uint8_t { Null, Iret, Handler, Table };
    Kind kind = Kind::Null;
    InterruptHandler handler = nullptr;
    const uint8_t* table = nullptr;

    static Vector iret() { return {Kind::Iret, nullptr, nullptr}; }
    static Vector to(InterruptHandler h) { return {Kind::Handler, h, nullptr}; }
    static Vector data(const uint8_t* t) { return {Kind::Table, nullptr, t}; }

    bool is_null() const { return kind == Kind::Null; }
    // What a program finds at the far address: an IRET stub, code, or the table's first byte.
    uint8_t first_byte() const;
    bool operator==(const Vector&) const = default;
};

class VectorTable {
  public:
    VectorTable() { entries_.fill(Vector::iret()); }
    const Vector& get(uint8_t n) const { return entries_[n]; }
    void set(uint8_t n, const Vector& v) { entries_[n] = v; }

  private:
    std::array<Vector, 256> entries_;
};

}  // namespace pc
