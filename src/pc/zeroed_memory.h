// Memory that starts as zeros. A large block comes from the host as fresh pages that cost nothing
// until they are touched, so a process that draws on a corner of video memory, or registers a
// few ports of the 65536, pays for that corner alone.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace pc {

struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeMemory>;

template <class T>
ZeroedArray<T> zeroed_array(size_t count) {
    static_assert(std::is_trivial_v<T>, "zeros are a valid value of T");
    void* bytes = std::calloc(count, sizeof(T));
    if (!bytes) throw std::bad_alloc();
    return ZeroedArray<T>(static_cast<T*>(bytes));
}

}  // namespace pc
