/*
 * Reads a file through a buffer: stream_read hands out the bytes from next up to fill and calls
 * refill when the two meet. The DOS file position is therefore ahead of the reader's by whatever
 * is still in the buffer.
 */
#include "files/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "files/file_access.h"
#include "frame/interrupt_hooks.h"
#include "pc/lib/dos.h"

namespace {

bool refill(ByteStream* s) {
    s->next = 0;
    s->fill = safe_read(s->handle, s->buffer, BYTE_STREAM_BUFFER);
    return s->fill > 0;
}

}  // namespace

uint8_t stream_open(ByteStream* s, const char* path) {
    critical_error_code = 0;
    s->handle = pc::dos_open(path, pc::DOS_OPEN_READ);
    s->next = s->fill = 0;
    // An open that met a critical error is closed again, which leaves NO_FILE in the handle and
    // makes the result 0.
    if (s->handle >= 0 && critical_error_code) stream_close(s);
    critical_error_code = 0;
    return s->handle >= 0;
}

void stream_close(ByteStream* s) {
    if (s->handle >= 0) pc::dos_close(s->handle);
    s->handle = NO_FILE;
}

uint16_t stream_read(ByteStream* s, void* buffer, uint16_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint16_t done = 0;
    // With 4 bytes left in the buffer and 10 wanted, this copies 4, refills and copies 6.
    while (done < count) {
        if (s->next == s->fill && !refill(s)) break;
        const uint16_t n =
            std::min<uint16_t>(static_cast<uint16_t>(count - done), static_cast<uint16_t>(s->fill - s->next));
        std::memcpy(out + done, s->buffer + s->next, n);
        s->next = static_cast<uint16_t>(s->next + n);
        done = static_cast<uint16_t>(done + n);
    }
    return done;
}

uint8_t stream_seek(ByteStream* s, int32_t offset) {
    // The buffered bytes belong to the old position; emptying the buffer makes the next read
    // refill from the new one.
    s->next = s->fill = 0;
    return pc::dos_seek(s->handle, offset, pc::DOS_SEEK_SET) == offset;
}

int32_t stream_size(ByteStream* s) {
    const int32_t here = pc::dos_seek(s->handle, 0, pc::DOS_SEEK_CUR);
    const int32_t size = pc::dos_seek(s->handle, 0, pc::DOS_SEEK_END);
    if (here < 0 || pc::dos_seek(s->handle, here, pc::DOS_SEEK_SET) != here) return -1;
    return size;
}
