/*
 * Writes a frame as an 8-bit RGB PNG and reads one back, calling libpng through lazily bound entry
 * points. Writing goes row by row through libpng's classic interface, whose errors arrive as a
 * long jump; reading uses its simplified interface, whose calls return zero on failure.
 */
#include "host/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/lazy_library.h"

namespace host {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// `row` must already hold three bytes a pixel. A pixel of 0x00AA5500 becomes AA, 55, 00; the top
// byte is dropped.
void rgb_row(const pc::Frame& frame, int y, std::vector<png_byte>& row) {
    for (int x = 0; x < frame.width; ++x) {
        const uint32_t p = frame.pixels[y * frame.width + x];
        row[x * 3] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
    }
}

// The file to write, made new when `fresh`.
FILE* open_for_writing(const std::string& path, bool fresh) {
    if (!fresh) return std::fopen(path.c_str(), "wb");
    // O_EXCL makes the open fail when the name exists, even as a symbolic link, so nothing already
    // there is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    // Without a stream nobody owns the descriptor, so it is closed here; otherwise closing the
    // stream closes it.
    if (!f) ::close(fd);
    return f;
}

}  // namespace

bool write_png(const std::string& path, const pc::Frame& frame, std::string& error, bool fresh) {
    File file(open_for_writing(path, fresh));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png =
        LAZY_CALL(png_library, png_create_write_struct)(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? LAZY_CALL(png_library, png_create_info_struct)(png) : nullptr;
    // Covers both failed allocations, as libpng's destroy call accepts a null `png`.
    if (!info) {
        LAZY_CALL(png_library, png_destroy_write_struct)(&png, nullptr);
        error = path + ": out of memory";
        return false;
    }
    // Made before the jump point, like `file`, so both are still destroyed normally when an error
    // returns.
    std::vector<png_byte> row(frame.width * 3);
    // libpng reports its failures by a long jump back here: nothing below may need a destructor.
    // png_jmpbuf(png), through the library opened on first use.
    if (setjmp(*LAZY_CALL(png_library, png_set_longjmp_fn)(png, std::longjmp, sizeof(std::jmp_buf)))) {
        LAZY_CALL(png_library, png_destroy_write_struct)(&png, &info);
        error = path + ": cannot write the picture";
        return false;
    }
    LAZY_CALL(png_library, png_init_io)(png, file.get());
    LAZY_CALL(png_library, png_set_IHDR)
    (png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    LAZY_CALL(png_library, png_write_info)(png, info);
    for (int y = 0; y < frame.height; ++y) {
        rgb_row(frame, y, row);
        LAZY_CALL(png_library, png_write_row)(png, row.data());
    }
    LAZY_CALL(png_library, png_write_end)(png, nullptr);
    LAZY_CALL(png_library, png_destroy_write_struct)(&png, &info);
    // The last bytes may still sit in the stream's buffer. Flushing here brings a full disk to
    // light, which the closer would miss because it ignores the result of fclose.
    if (std::fflush(file.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<pc::Frame> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!LAZY_CALL(png_library, png_image_begin_read_from_file)(&image, path.c_str())) return std::nullopt;
    // Set after the header is read and before the size is computed from it: libpng then converts
    // whatever the file holds to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!LAZY_CALL(png_library, png_image_finish_read)(&image, nullptr, bytes.data(), 0, nullptr)) {
        // A failed read may leave libpng's own state allocated in `image`.
        LAZY_CALL(png_library, png_image_free)(&image);
        return std::nullopt;
    }
    pc::Frame frame;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        // Packs the bytes as 0x00RRGGBB, the reverse of `rgb_row`.
        frame.pixels[i] =
            (uint32_t{bytes[i * 3]} << 16) | (uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    }
    return frame;
}

}  // namespace host
