/*
 * Reads single pixels of a picture and turns it into PNG bytes or a PNG file. EncodePng reports
 * failure as an empty string, which SavePng turns into an exception before it touches the file
 * store.
 */
#include "gfx/RgbaImage.h"

#include <stdexcept>

// Private copy of the encoder, so no other library's copy can clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/storage/FileStore.h"

namespace gfx {
namespace {

// The encoder may deliver its output in several pieces, so each is appended; context is the string
// that EncodePng passes in.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

platform::Rgba RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0.0F, 0.0F, 0.0F, 0.0F};
    }
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    // Width and height are plain fields, so the buffer can be shorter than they claim.
    if (i + 3 >= pixels.size()) {
        return {0.0F, 0.0F, 0.0F, 0.0F};
    }
    const auto unit = [this](std::size_t at) { return static_cast<float>(pixels[at]) / 255.0F; };
    return {unit(i), unit(i + 1), unit(i + 2), unit(i + 3)};
}

std::string RgbaImage::EncodePng() const {
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // A negative size wraps round in the product above, but is rejected here by its sign.
    if (width <= 0 || height <= 0 || pixels.size() != expected) {
        return {};
    }
    std::string out;
    if (stbi_write_png_to_func(AppendBytes, &out, width, height, 4, pixels.data(), width * 4) == 0) {
        return {};
    }
    return out;
}

void RgbaImage::SavePng(const std::filesystem::path& path) const {
    const std::string png = EncodePng();
    if (png.empty()) {
        throw std::runtime_error("cannot encode a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " picture as PNG for '" + path.string() + "'");
    }
    // A bare file name has no parent path, so it goes to the current directory.
    const std::filesystem::path directory =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    try {
        platform::FileStore::WriteAtomic(directory, path.filename().string(), png);
    } catch (const std::exception& error) {
        // Rethrown so that the message names the path, whatever the store reported.
        throw std::runtime_error("cannot write PNG '" + path.string() + "': " + error.what());
    }
}

}  // namespace gfx
