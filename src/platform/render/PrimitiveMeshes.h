#pragma once

#include "platform/math/Mesh.h"
#include "platform/math/Vec3.h"

namespace platform {

// Closed primitives centred on the origin, with one outward normal per vertex and every face
// front-facing outwards (see Mesh). Round shapes are approximated by `segments` facets around the
// vertical (y) axis; counts below the least that makes a solid are raised to it.

/// A box of the given edge lengths, axis-aligned; flat faces.
[[nodiscard]] Mesh MakeBoxMesh(const Vec3& size = Vec3::One());
/// A rectangle in the xy plane whose front faces -z (towards a viewer looking along +z).
[[nodiscard]] Mesh MakeQuadMesh(float width = 1.0F, float height = 1.0F);
/// A square grid of lines `size` long in the xz plane, facing up (+y): one every `spacing` from the
/// centre out to the edges, each a flat strip `lineWidth` wide. [Limit: size, spacing, lineWidth > 0]
[[nodiscard]] Mesh MakeGridMesh(float size, float spacing, float lineWidth);
/// A sphere of `rings` bands from pole to pole. [Limit: segments >= 3, rings >= 2]
[[nodiscard]] Mesh MakeSphereMesh(float radius = 0.5F, int segments = 24, int rings = 12);
/// An upright cylinder with flat caps; `height` from cap to cap. [Limit: segments >= 3]
[[nodiscard]] Mesh MakeCylinderMesh(float radius = 0.5F, float height = 2.0F, int segments = 24);
/// An upright capsule; `height` from tip to tip, so below 2 × radius it is a sphere.
/// [Limit: segments >= 3, hemisphereRings >= 1]
[[nodiscard]] Mesh MakeCapsuleMesh(float radius = 0.5F, float height = 2.0F, int segments = 24,
                                   int hemisphereRings = 6);

}  // namespace platform
