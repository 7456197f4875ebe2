#pragma once

#include <span>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"

namespace gfx {

/// A world-space vertex with a texture coordinate and a colour, for lines, trails and particles.
struct ColorVertex {
    platform::Vec3 position;
    float u = 0.0F;
    float v = 0.0F;
    platform::Rgba color;
};

/// Camera-facing geometry built on the CPU, appended as independent triangles (three vertices each).
class StripBuilder {
public:
    /// A ribbon through `points` that faces the eye at `eye`, `width` metres wide and never narrower
    /// than `minWidthPerMetre` times the distance from the eye (so thin lines stay visible far away).
    /// Repeated points are skipped; fewer than two distinct points give nothing.
    /// Keeps its working room between calls on one thread, so steady frames allocate nothing.
    static void AppendPolyline(std::vector<ColorVertex>& out, std::span<const platform::Vec3> points,
                               float width, const platform::Vec3& eye, float minWidthPerMetre,
                               const platform::Rgba& color);
    static void AppendPolyline(std::vector<ColorVertex>& out, const std::vector<platform::Vec3>& points,
                               float width, const platform::Vec3& eye, float minWidthPerMetre,
                               const platform::Rgba& color) {
        AppendPolyline(out, std::span<const platform::Vec3>(points), width, eye, minWidthPerMetre, color);
    }

    /// A square of side `size` centred at `centre` in the plane spanned by `right` and `up` (unit vectors),
    /// with texture coordinates 0..1 across it.
    static void AppendBillboard(std::vector<ColorVertex>& out, const platform::Vec3& centre, float size,
                                const platform::Vec3& right, const platform::Vec3& up,
                                const platform::Rgba& color);
};

}  // namespace gfx
