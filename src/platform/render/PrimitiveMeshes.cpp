#include "platform/render/PrimitiveMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace platform {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

/// One ring of a surface of revolution about y: its height, radius and the normal's (radial, up) parts.
/// A ring of radius 0 is a single pole vertex.
struct Ring {
    float y;
    float radius;
    float normalRadial;
    float normalUp;
};

std::int32_t AddVertex(Mesh& mesh, const Vec3& position, const Vec3& normal) {
    mesh.vertices.push_back(position);
    mesh.normals.push_back(normal.Normalized());
    return static_cast<std::int32_t>(mesh.vertices.size() - 1);
}

/// Adds a triangle wound so that its front faces the side its vertex normals point to; a triangle of
/// no area is left out.
void AddTriangle(Mesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c) {
    const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    const Vec3 front =
        Vec3::Cross(mesh.vertices[at(b)] - mesh.vertices[at(a)], mesh.vertices[at(c)] - mesh.vertices[at(a)]);
    if (front.SqrLength() <= 0.0F) {
        return;
    }
    const Vec3 outward = mesh.normals[at(a)] + mesh.normals[at(b)] + mesh.normals[at(c)];
    if (Vec3::Dot(front, outward) < 0.0F) {
        std::swap(b, c);
    }
    mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
}

void AddQuad(Mesh& mesh, const std::array<Vec3, 4>& corners, const Vec3& normal) {
    std::array<std::int32_t, 4> index{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        index[i] = AddVertex(mesh, corners[i], normal);
    }
    AddTriangle(mesh, index[0], index[1], index[2]);
    AddTriangle(mesh, index[0], index[2], index[3]);
}

/// Sweeps the rings, top to bottom, round the y axis. Consecutive rings at the same place (a crease
/// with two normals) are not joined.
Mesh Revolve(const std::vector<Ring>& rings, int segments) {
    Mesh mesh;
    std::vector<std::vector<std::int32_t>> ringVertices;
    ringVertices.reserve(rings.size());
    for (const Ring& ring : rings) {
        std::vector<std::int32_t>& indices = ringVertices.emplace_back();
        if (ring.radius == 0.0F) {
            indices.push_back(AddVertex(mesh, {0.0F, ring.y, 0.0F}, {0.0F, ring.normalUp, 0.0F}));
            continue;
        }
        for (int k = 0; k < segments; ++k) {
            const float angle = 2.0F * PI * static_cast<float>(k) / static_cast<float>(segments);
            const float cosine = std::cos(angle);
            const float sine = std::sin(angle);
            indices.push_back(
                AddVertex(mesh, {ring.radius * cosine, ring.y, ring.radius * sine},
                          {ring.normalRadial * cosine, ring.normalUp, ring.normalRadial * sine}));
        }
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        if (rings[i].y == rings[i + 1].y && rings[i].radius == rings[i + 1].radius) {
            continue;
        }
        const auto& upper = ringVertices[i];
        const auto& lower = ringVertices[i + 1];
        for (std::size_t k = 0; k < static_cast<std::size_t>(segments); ++k) {
            const std::size_t next = (k + 1) % static_cast<std::size_t>(segments);
            if (upper.size() == 1) {
                AddTriangle(mesh, upper[0], lower[k], lower[next]);
            } else if (lower.size() == 1) {
                AddTriangle(mesh, upper[k], lower[0], upper[next]);
            } else {
                AddTriangle(mesh, upper[k], lower[k], lower[next]);
                AddTriangle(mesh, upper[k], lower[next], upper[next]);
            }
        }
    }
    return mesh;
}

/// Ring at polar angle `theta` (0 at the top pole) of a sphere of `radius` centred at height `centreY`.
Ring SphereRing(float radius, float theta, float centreY) {
    const float sine = std::sin(theta);
    const float cosine = std::cos(theta);
    return {centreY + radius * cosine, radius * sine, sine, cosine};
}

}  // namespace

Mesh MakeBoxMesh(const Vec3& size) {
    const Vec3 h = size * 0.5F;
    Mesh mesh;
    // Each face: its normal and two half-edge vectors spanning it.
    const std::array<std::array<Vec3, 3>, 6> faces{{
        {Vec3{1, 0, 0}, Vec3{0, h.y, 0}, Vec3{0, 0, h.z}},
        {Vec3{-1, 0, 0}, Vec3{0, h.y, 0}, Vec3{0, 0, h.z}},
        {Vec3{0, 1, 0}, Vec3{h.x, 0, 0}, Vec3{0, 0, h.z}},
        {Vec3{0, -1, 0}, Vec3{h.x, 0, 0}, Vec3{0, 0, h.z}},
        {Vec3{0, 0, 1}, Vec3{h.x, 0, 0}, Vec3{0, h.y, 0}},
        {Vec3{0, 0, -1}, Vec3{h.x, 0, 0}, Vec3{0, h.y, 0}},
    }};
    for (const auto& [normal, u, v] : faces) {
        const Vec3 centre = Vec3::Scale(normal, h);
        AddQuad(mesh, {centre - u - v, centre - u + v, centre + u + v, centre + u - v}, normal);
    }
    return mesh;
}

Mesh MakeQuadMesh(float width, float height) {
    const float x = width * 0.5F;
    const float y = height * 0.5F;
    Mesh mesh;
    AddQuad(mesh, {Vec3{-x, -y, 0}, Vec3{-x, y, 0}, Vec3{x, y, 0}, Vec3{x, -y, 0}}, {0, 0, -1});
    return mesh;
}

Mesh MakeGridMesh(float size, float spacing, float lineWidth) {
    Mesh mesh;
    if (size <= 0.0F || spacing <= 0.0F || lineWidth <= 0.0F) {
        return mesh;
    }
    const float half = size * 0.5F;
    const int perSide = static_cast<int>(std::floor(half / spacing + 1e-4F));
    const Vec3 up{0, 1, 0};
    for (int i = -perSide; i <= perSide; ++i) {
        const float offset = static_cast<float>(i) * spacing;
        // Half-edge vectors along and across the line, ordered as the box's top face so it faces up.
        const std::array<std::array<Vec3, 3>, 2> lines{{
            {Vec3{offset, 0, 0}, Vec3{lineWidth * 0.5F, 0, 0}, Vec3{0, 0, half}},  // along z
            {Vec3{0, 0, offset}, Vec3{half, 0, 0}, Vec3{0, 0, lineWidth * 0.5F}},  // along x
        }};
        for (const auto& [centre, u, v] : lines) {
            AddQuad(mesh, {centre - u - v, centre - u + v, centre + u + v, centre + u - v}, up);
        }
    }
    return mesh;
}

Mesh MakeSphereMesh(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Ring> profile;
    profile.push_back({radius, 0.0F, 0.0F, 1.0F});
    for (int i = 1; i < rings; ++i) {
        profile.push_back(SphereRing(radius, PI * static_cast<float>(i) / static_cast<float>(rings), 0.0F));
    }
    profile.push_back({-radius, 0.0F, 0.0F, -1.0F});
    return Revolve(profile, segments);
}

Mesh MakeCylinderMesh(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float top = height * 0.5F;
    // Caps and side meet at creases: each rim appears once with the cap's normal, once with the side's.
    return Revolve({{top, 0.0F, 0.0F, 1.0F},
                    {top, radius, 0.0F, 1.0F},
                    {top, radius, 1.0F, 0.0F},
                    {-top, radius, 1.0F, 0.0F},
                    {-top, radius, 0.0F, -1.0F},
                    {-top, 0.0F, 0.0F, -1.0F}},
                   segments);
}

Mesh MakeCapsuleMesh(float radius, float height, int segments, int hemisphereRings) {
    segments = std::max(3, segments);
    hemisphereRings = std::max(1, hemisphereRings);
    const float halfStraight = std::max(0.0F, height * 0.5F - radius);
    const float quarter = PI * 0.5F;
    std::vector<Ring> profile;
    profile.push_back({halfStraight + radius, 0.0F, 0.0F, 1.0F});
    for (int i = 1; i <= hemisphereRings; ++i) {
        profile.push_back(SphereRing(
            radius, quarter * static_cast<float>(i) / static_cast<float>(hemisphereRings), halfStraight));
    }
    for (int i = 0; i < hemisphereRings; ++i) {
        profile.push_back(SphereRing(
            radius, quarter + quarter * static_cast<float>(i) / static_cast<float>(hemisphereRings),
            -halfStraight));
    }
    profile.push_back({-halfStraight - radius, 0.0F, 0.0F, -1.0F});
    return Revolve(profile, segments);
}

}  // namespace platform
