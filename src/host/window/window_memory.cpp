/*
 * Stores the window's state as lines of a name and a value, and reads it back. text_of and
 * take_line are the two halves of the format, so a field added to one needs the other. Reading
 * starts from defaults and overlays each line it accepts; writing goes through a temporary file.
 */
#include "host/window/window_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

namespace {

constexpr const char* FILE_NAME = "korvanta/window";

struct ScalingName {
    Scaling scaling;
    const char* name;
};
constexpr ScalingName SCALING_NAMES[] = {
    {Scaling::Sharp, "sharp"}, {Scaling::Nearest, "nearest"}, {Scaling::Linear, "linear"}};

const char* name_of(Scaling scaling) {
    for (const ScalingName& s : SCALING_NAMES)
        if (s.scaling == scaling) return s.name;
    return "sharp";
}

std::optional<Scaling> scaling_named(const std::string& name) {
    for (const ScalingName& s : SCALING_NAMES)
        if (name == s.name) return s.scaling;
    return std::nullopt;
}

std::string text_of(const WindowMemory& m) {
    std::ostringstream out;
    out << "x " << m.x << "\ny " << m.y << "\nwidth " << m.width << "\nheight " << m.height << "\nfullscreen "
        << (m.fullscreen ? 1 : 0) << "\nscale " << name_of(m.scaling) << '\n';
    return out.str();
}

// One "name value" line into `m`; false for a line that is none of ours.
bool take_line(const std::string& line, WindowMemory& m) {
    std::istringstream in(line);
    std::string name, value;
    if (!(in >> name >> value)) return false;
    if (name == "scale") {
        const std::optional<Scaling> s = scaling_named(value);
        if (s) m.scaling = *s;
        return s.has_value();
    }
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // Trailing characters rule a number out, and the range check comes before the cast to int, so
    // a value too large for it is never narrowed.
    if (*end != '\0' || n < -100000 || n > 100000) return false;
    int* const fields[] = {&m.x, &m.y, &m.width, &m.height};
    const char* const names[] = {"x", "y", "width", "height"};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (name == names[i]) *fields[i] = static_cast<int>(n);
    }
    if (name == "fullscreen") m.fullscreen = n != 0;
    return true;
}

// write may accept only part of the text, so the rest is offered again until all of it is out.
bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string window_memory_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts; a relative or empty one falls through to HOME.
    if (config && config[0] == '/') return std::string(config) + "/" + FILE_NAME;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/" + FILE_NAME;
    return {};
}

std::optional<WindowMemory> recall_window(const std::string& path) {
    std::ifstream in(path);
    if (path.empty() || !in) return std::nullopt;
    WindowMemory m;
    int taken = 0;
    for (std::string line; std::getline(in, line);) taken += take_line(line, m);
    // Width and height start at zero, so a file that lacks either, or gives it as zero or less, is
    // refused as a whole.
    if (taken == 0 || m.width <= 0 || m.height <= 0) return std::nullopt;
    return m;
}

bool remember_window(const std::string& path, const WindowMemory& memory) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error code is not looked at: if the directory could not be made, mkstemp fails just
    // below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in the string itself, so afterwards it holds the real name. Being
    // in the same directory, the file can be renamed over the old one.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // The data is flushed to disk before the rename, lest a crash leave the final name on an
    // incomplete file.
    const bool written = write_all(fd, text_of(memory)) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace host
