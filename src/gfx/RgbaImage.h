#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Rgba.h"

namespace gfx {

/// A picture of 8-bit RGBA pixels, top row first.
struct RgbaImage {
    int width = 0;                     ///< Pixels. [Limit: >= 0]
    int height = 0;                    ///< Pixels. [Limit: >= 0]
    std::vector<std::uint8_t> pixels;  ///< width × height × 4 bytes, rows from the top.

    /// The pixel at column `x`, row `y` (from the top) as 0..1 floats; transparent black outside.
    [[nodiscard]] platform::Rgba At(int x, int y) const;
    /// The picture as a PNG file image.
    [[nodiscard]] std::string EncodePng() const;
    /// Writes the picture as a PNG file, replacing any file there in one step. Throws
    /// std::runtime_error naming the path when the picture cannot be encoded or written.
    void SavePng(const std::filesystem::path& path) const;
};

}  // namespace gfx
