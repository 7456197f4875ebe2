/*
 * Refills one array buffer by respecifying its storage at the largest size so far and copying the
 * new bytes to the start.
 */
#include "gfx/StreamBuffer.h"

#include <algorithm>

#include <epoxy/gl.h>

namespace gfx {

StreamBuffer::StreamBuffer() {
    glGenBuffers(1, &buffer);
}

StreamBuffer::~StreamBuffer() {
    glDeleteBuffers(1, &buffer);
}

void StreamBuffer::Bind() const {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void StreamBuffer::Fill(const void* data, std::size_t bytes) {
    Bind();
    capacity = std::max(bytes, capacity);
    // True only while nothing but empty fills have come; a later empty fill still renews the
    // storage.
    if (capacity == 0) {
        return;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

}  // namespace gfx
