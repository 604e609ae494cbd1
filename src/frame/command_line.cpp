/*
 * Compares the arguments after the program name with a table whose rows name a flag and the value
 * it gets.
 */
#include "frame/command_line.h"

#include <cstdint>
#include <cstring>

#include "frame/program_state.h"

namespace {

struct Option {
    const char* text;
    uint8_t* flag;
    // Not simply 1: the -N rows write 0 to mpu_enabled.
    uint8_t value;
};

constexpr Option OPTIONS[] = {
    {"-A", &auto_connect_at_start, 1},
    {"/A", &auto_connect_at_start, 1},
    {"-M", &monochrome, 1},
    {"/M", &monochrome, 1},
    {"-N", &mpu_enabled, 0},
    {"/N", &mpu_enabled, 0},
};

void upper_case(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

}  // namespace

void read_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        // The comparison is exact, so "-a" must become "-A" first.
        upper_case(argv[i]);
        for (const Option& o : OPTIONS)
            if (std::strcmp(argv[i], o.text) == 0) *o.flag = o.value;
    }
}
