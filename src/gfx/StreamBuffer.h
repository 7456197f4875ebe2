#pragma once

#include <cstddef>

namespace gfx {

/// A GL array buffer refilled every frame: it keeps the largest size asked for and hands the driver
/// fresh storage on each fill, so a fill never waits for the draws of the last one.
class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    /// Replaces the content with `bytes` bytes from `data`; leaves the buffer bound to GL_ARRAY_BUFFER.
    void Fill(const void* data, std::size_t bytes);
    void Bind() const;

private:
    unsigned int buffer = 0;
    std::size_t capacity = 0;
};

}  // namespace gfx
