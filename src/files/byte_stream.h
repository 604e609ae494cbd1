// A read-only byte stream over a DOS file with a buffer of its own, as the C library's buffered
// streams read: many small reads cost few DOS calls. A DOS critical error met while filling the
// buffer counts as a read error.
#pragma once

#include <cstdint>

constexpr uint16_t BYTE_STREAM_BUFFER = 8192;

struct ByteStream {
    int16_t handle;
    uint16_t next;  // the next byte of the buffer to hand out
    uint16_t fill;  // bytes in the buffer
    uint8_t buffer[BYTE_STREAM_BUFFER];
};

// 1 when the file is open for reading; nothing is shown either way.
[[nodiscard]] uint8_t stream_open(ByteStream* stream, const char* path);
void stream_close(ByteStream* stream);
// The bytes read: fewer than `count` at the end of the file or after a read error.
[[nodiscard]] uint16_t stream_read(ByteStream* stream, void* buffer, uint16_t count);
// Reading goes on at `offset` from the start; 0 when DOS refuses the position.
[[nodiscard]] uint8_t stream_seek(ByteStream* stream, int32_t offset);
// The length of the file, or -1 when DOS cannot tell; the position is kept.
[[nodiscard]] int32_t stream_size(ByteStream* stream);
