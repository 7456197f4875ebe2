#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec4.hpp>

namespace gfx {

/// This frame's bone matrices of every skinned copy in a uniform buffer that the skinning vertex
/// shader reads, three rows (the rows of an affine matrix) per matrix. A shader sees one chunk of
/// rows at a time (a uniform block is small); no copy's matrices straddle two chunks.
class BonePalette {
public:
    /// Sizes the chunks for the current context's uniform blocks.
    BonePalette();
    ~BonePalette();
    BonePalette(const BonePalette&) = delete;
    BonePalette& operator=(const BonePalette&) = delete;

    /// Rows in one chunk, as the shader's uniform block declares them.
    [[nodiscard]] std::size_t GetChunkRows() const { return chunkRows; }
    /// The chunk that holds row `row`.
    [[nodiscard]] std::size_t ChunkOf(float row) const { return static_cast<std::size_t>(row) / chunkRows; }

    /// Uploads every row.
    void Upload(const std::vector<glm::vec4>& rows);
    /// Binds chunk `chunk` to uniform buffer binding point `binding`.
    void BindChunk(std::size_t chunk, unsigned int binding) const;

    /// Appends zero rows to `rows` when `count` more would not fit in its last chunk.
    static void KeepInOneChunk(std::vector<glm::vec4>& rows, std::size_t count, std::size_t chunkRows);

private:
    unsigned int buffer = 0;
    std::size_t chunkRows = 0;
    std::size_t capacityBytes = 0;
};

}  // namespace gfx
