/*
 * Loads the output library on first use and forwards each call through the table of function
 * pointers it exports. Failures reported by the library as text become exceptions on this side.
 */
#include "host/outputs.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace host {

namespace {

constexpr const char* LIBRARY_NAME = "korvanta-outputs.so";

// Beside the program as built, else where it is installed, found from the program's own folder.
std::filesystem::path library_path() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (std::filesystem::exists(folder / LIBRARY_NAME, ec)) return folder / LIBRARY_NAME;
    return (folder / KORVANTA_OUTPUTS_FROM_BINDIR / LIBRARY_NAME).lexically_normal();
}

const OutputEntries& entries() {
    // Set only by a successful load, so a call after a failed one tries again.
    static const OutputEntries* loaded = nullptr;
    if (loaded) return *loaded;
    const std::string path = library_path().string();
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at some
    // later call. The handle is never closed, since the table and the code of the objects handed
    // out live in the library.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load the window and sound output: ") + ::dlerror());
    loaded = static_cast<const OutputEntries*>(::dlsym(library, OUTPUTS_ENTRIES));
    if (!loaded) throw std::runtime_error(path + ": no window and sound output in it");
    return *loaded;
}

}  // namespace

std::unique_ptr<WindowOutput> open_window(pc::Machine& machine, const WindowChoice& choice) {
    std::string failure;
    WindowOutput* window = entries().open_window(machine, choice, failure);
    if (!window) throw std::runtime_error(failure);
    return std::unique_ptr<WindowOutput>(window);
}

void push_window_drop(const std::string& host_path) {
    entries().push_drop(host_path);
}

std::unique_ptr<SoundOutput> open_sound_output() {
    return std::unique_ptr<SoundOutput>(entries().open_sound());
}

}  // namespace host
