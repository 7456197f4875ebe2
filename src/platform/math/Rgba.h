#pragma once

namespace platform {

/// Colour with four 32-bit floats in 0..1; a is the opacity.
struct Rgba {
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float a = 1.0F;

    constexpr Rgba() = default;
    constexpr Rgba(float red, float green, float blue, float alpha = 1.0F)
        : r(red), g(green), b(blue), a(alpha) {}

    [[nodiscard]] constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Rgba&) const = default;
};

}  // namespace platform
