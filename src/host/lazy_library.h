// A shared library that only some paths use (the sound file libraries, the catalogue's SQLite,
// the shell's terminal, ALSA, PNG files), opened the first time one of its functions is called: a
// process that takes none of those paths maps and relocates none of them.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace host {

class LazyLibrary {
  public:
    // `soname`: the file the build linked against, by its ABI name (libsqlite3.so.0).
    explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}

    // The function of that name, the library opened at the first call. A function that another
    // library loaded first provides (an LD_PRELOAD stand-in) wins, as it would for a linked one.
    // Throws std::runtime_error when the library or the function is missing.
    template <class F>
    F* function(const char* name) {
        return reinterpret_cast<F*>(address(name));
    }

  private:
    void* address(const char* name);

    const char* soname_;
    bool opened_ = false;
};

// The libraries only some paths use.
extern LazyLibrary sndfile_library;  // today's sound files, and the codecs it brings (eight libraries)
extern LazyLibrary soxr_library;     // their resampling
extern LazyLibrary sqlite_library;   // the library's catalogue
extern LazyLibrary alsa_library;     // ALSA raw MIDI ports
extern LazyLibrary vterm_library;    // the shell's terminal
extern LazyLibrary png_library;      // screenshots, Print Screen, the contact sheet

}  // namespace host

// The library function `f` through the LazyLibrary `library`, found once per call site.
#define LAZY_CALL(library, f)                                                                          \
    ([]() -> decltype(&f) {                                                                            \
        static decltype(&f) const found = (library).function<std::remove_pointer_t<decltype(&f)>>(#f); \
        return found;                                                                                  \
    }())
