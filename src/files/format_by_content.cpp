#include "files/format_by_content.h"

#include "files/file_612.h"
#include "files/file_smp.h"
#include "pc/lib/dos.h"

namespace {

constexpr uint8_t SYSEX_START = 0xF0, AKAI_ID = 0x47;

struct FileFront {
    uint8_t bytes[SMP_HEADER_BYTES];
    int32_t read;  // bytes of the front read
    int32_t size;  // the whole file's
};

uint8_t front_read(const char* path, FileFront* front) {
    const int16_t handle = pc::dos_open(path, pc::DOS_OPEN_READ);
    if (handle < 0) return 0;
    front->read = pc::dos_read(handle, front->bytes, sizeof front->bytes);
    front->size = pc::dos_seek(handle, 0, pc::DOS_SEEK_END);
    pc::dos_close(handle);
    return front->read >= 0 && front->size >= 0;
}

// The points and the trailer fill the file exactly; a file named .SMP may hold more after them,
// as the reader allows.
bool smp_sized(const FileFront& front, const char* path) {
    if (front.read < SMP_HEADER_BYTES) return false;
    const int32_t points = smp_field(front.bytes + SMP_COUNT_AT);
    const int64_t expected = SMP_HEADER_BYTES + 2 * static_cast<int64_t>(points) + SMP_TRAILER_BYTES;
    if (points <= 0 || expected > front.size) return false;
    return expected == front.size || sample_format_of(path).read == sample_format_for(".SMP").read;
}

}  // namespace

const SampleFormat& sample_format_by_content(const char* path) {
    FileFront front{};
    if (!front_read(path, &front)) return sample_format_of(path);
    if (front.read >= 2 && front.bytes[0] == SYSEX_START && front.bytes[1] == AKAI_ID)
        return sample_format_for(".SYX");
    if (smp_sized(front, path)) return sample_format_for(".SMP");
    if (front.size == static_cast<int32_t>(FILE_612_BYTES)) return sample_format_for(".612");
    return sample_format_for("");
}
