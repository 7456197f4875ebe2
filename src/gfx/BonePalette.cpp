/*
 * Keeps rows in a uniform buffer split into equal chunks, one visible to the shader at a time. The
 * constructor, which needs a current GL context, fixes the chunk size; callers pad with
 * KeepInOneChunk while collecting rows, then Upload, then BindChunk.
 */
#include "gfx/BonePalette.h"

#include <algorithm>

#include <epoxy/gl.h>

namespace gfx {
namespace {

/// Largest chunk asked for; drivers offer at least 16 KB and most 64 KB.
constexpr GLint MAX_CHUNK_BYTES = 65536;
constexpr std::size_t ROW_BYTES = sizeof(glm::vec4);

}  // namespace

BonePalette::BonePalette() {
    GLint blockBytes = 0;
    GLint alignment = 1;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const auto align = static_cast<std::size_t>(std::max(alignment, 1));
    // With 65536 bytes and an alignment of 256, a chunk gets 4096 rows.
    const auto bytes = static_cast<std::size_t>(std::clamp(blockBytes, 16384, MAX_CHUNK_BYTES));
    // Chunks start at offsets the driver accepts.
    chunkRows = (bytes / align * align) / ROW_BYTES;
    glGenBuffers(1, &buffer);
}

BonePalette::~BonePalette() {
    glDeleteBuffers(1, &buffer);
}

void BonePalette::KeepInOneChunk(std::vector<glm::vec4>& rows, std::size_t count, std::size_t chunkRows) {
    const std::size_t used = rows.size() % chunkRows;
    // With 4096-row chunks, 4000 used and 120 coming, 96 zero rows are added. `count` must not
    // exceed `chunkRows`.
    if (used != 0 && used + count > chunkRows) {
        rows.resize(rows.size() + (chunkRows - used), glm::vec4(0.0F));
    }
}

void BonePalette::Upload(const std::vector<glm::vec4>& rows) {
    if (rows.empty()) {
        return;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    // Whole chunks, so that the last one can be bound in full.
    const std::size_t chunkBytes = chunkRows * ROW_BYTES;
    // Rounds up: 4097 rows need two chunks.
    const std::size_t needed = (rows.size() * ROW_BYTES + chunkBytes - 1) / chunkBytes * chunkBytes;
    capacityBytes = std::max(capacityBytes, needed);
    // Fresh storage each time, so the upload need not wait for draws still reading the old one.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(rows.size() * ROW_BYTES), rows.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void BonePalette::BindChunk(std::size_t chunk, unsigned int binding) const {
    const std::size_t chunkBytes = chunkRows * ROW_BYTES;
    glBindBufferRange(GL_UNIFORM_BUFFER, binding, buffer, static_cast<GLintptr>(chunk * chunkBytes),
                      static_cast<GLsizeiptr>(chunkBytes));
}

}  // namespace gfx
