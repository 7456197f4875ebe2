/*
 * Checks, on a tiny image built from raw bytes, how pixels are read inside and outside the
 * picture, and that saving to PNG either writes the encoded bytes or throws and leaves no file.
 */
#include "gfx/RgbaImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace gfx {
namespace {

// Four bytes a pixel in the order red, green, blue, alpha: an opaque red pixel, then a blue one
// with alpha 128.
RgbaImage TwoByOne() {
    return {2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
}

TEST(RgbaImage, ReadsPixelsAndGivesTransparentBlackOutside) {
    const RgbaImage image = TwoByOne();
    EXPECT_EQ(image.At(0, 0), platform::Rgba(1.0F, 0.0F, 0.0F, 1.0F));
    // Colour is not multiplied by alpha: blue stays 1.0 although alpha is about 0.502.
    EXPECT_EQ(image.At(1, 0).b, 1.0F);
    EXPECT_NEAR(image.At(1, 0).a, 128.0F / 255.0F, 1e-6F);
    EXPECT_EQ(image.At(2, 0), platform::Rgba(0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(image.At(0, -1), platform::Rgba(0.0F, 0.0F, 0.0F, 0.0F));
}

TEST(RgbaImage, SavesAPngAndNamesThePathWhenItCannot) {
    const std::filesystem::path directory = std::filesystem::path(::testing::TempDir()) / "rgba_image_test";
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "two.png";
    TwoByOne().SavePng(file);
    const std::string png = TwoByOne().EncodePng();
    ASSERT_GT(png.size(), 8U);
    // The first byte of the PNG signature is not a letter, so the name starts at index 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(std::filesystem::file_size(file), png.size());

    const std::filesystem::path missing = directory / "no such directory" / "two.png";
    try {
        TwoByOne().SavePng(missing);
        FAIL() << "writing into a missing directory succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
    }
    // A picture whose pixels do not match its size is refused, not written.
    const RgbaImage broken{4, 4, {1, 2, 3}};
    // 4 by 4 pixels need 64 bytes and only 3 are given.
    EXPECT_THROW(broken.SavePng(directory / "broken.png"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(directory / "broken.png"));
}

}  // namespace
}  // namespace gfx
