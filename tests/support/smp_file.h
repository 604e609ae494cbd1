// .SMP files made for the tests, as bytes.
#pragma once

#include <cstdint>
#include <string>

namespace test {

// `count` 16-bit points of a ramp, with the 116-byte header and the 215-byte trailer.
inline std::string smp_ramp(int32_t count) {
    std::string file(116, '\0');
    file.replace(0, 12, "TEST SAMPLES");
    for (int i = 0; i < 4; ++i) file[112 + i] = static_cast<char>(count >> (8 * i));
    for (int32_t i = 0; i < count; ++i) {
        const auto p = static_cast<uint16_t>((i % 2000 - 1000) * 16);
        file += {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8)};
    }
    return file + std::string(215, '\0');
}

}  // namespace test
