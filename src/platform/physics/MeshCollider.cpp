/*
 * Holds a triangle mesh as a Bullet bounding-volume tree and casts rays against it. SetMesh only
 * copies and filters the mesh and raises flags; the tree is built later, in UpdateShape, when the
 * world next refreshes the collider. A new node scale then changes just a thin wrapper over that
 * tree. IntersectRay relies on the shape and transform left by the last refresh.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <string>

#include "platform/physics/ShapeMath.h"
#include "platform/scene/Log.h"

namespace platform {

using shapemath::IsFinite;

namespace {

/// Smallest scale magnitude passed to Bullet, which divides the ray by the scale.
constexpr float MIN_SCALE = 1e-6F;

// Keeps the sign, so that a mirrored axis stays mirrored: -1e-9 becomes -1e-6, while 0 becomes
// 1e-6.
float NonZero(float value) {
    if (std::abs(value) >= MIN_SCALE) {
        return value;
    }
    return value < 0.0F ? -MIN_SCALE : MIN_SCALE;
}

}  // namespace

/// The Bullet side of one mesh: Bullet reads the arrays in place, so they live with the shapes.
struct MeshCollider::Shape {
    // Declared in order of dependence: the arrays point into the two vectors, the tree into the
    // arrays and the scaled shape at the tree. Destruction runs in reverse, so nothing outlives
    // what it points to.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> tree;          ///< Built once per mesh.
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;  ///< Carries the node scale over the tree.

    Shape(const Mesh& mesh, const std::vector<std::int32_t>& triangles)
        : indices(triangles.begin(), triangles.end()) {
        vertices.reserve(mesh.vertices.size() * 3);
        // Unused vertices are copied too, so that the indices keep their meaning.
        for (const Vec3& v : mesh.vertices) {
            vertices.insert(vertices.end(), {v.x, v.y, v.z});
        }
        // Both vectors have to be complete by now: Bullet keeps their data pointers, and a later
        // reallocation would leave those dangling. The strides are in bytes.
        arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(mesh.vertices.size()), vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        tree = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
        scaled = std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), btVector3(1, 1, 1));
    }
};

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(const Mesh& value) {
    mesh = value;
    usableTriangles.clear();
    const std::size_t vertexCount = mesh.vertices.size();
    // Eight indices make two triangles; the two left over do not count in the warning.
    const std::size_t triangleCount = mesh.triangles.size() / 3;
    std::size_t leftOut = 0;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        bool usable = true;
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::int32_t index = mesh.triangles[3 * t + corner];
            // The range tests stand before IsFinite, so that short-circuiting keeps a bad index
            // from reading outside the vertices.
            usable = usable && index >= 0 && static_cast<std::size_t>(index) < vertexCount &&
                     IsFinite(mesh.vertices[static_cast<std::size_t>(index)]);
        }
        if (usable) {
            usableTriangles.insert(usableTriangles.end(),
                                   mesh.triangles.begin() + static_cast<std::ptrdiff_t>(3 * t),
                                   mesh.triangles.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        } else {
            ++leftOut;
        }
    }
    if (leftOut > 0) {
        Log::Warning("MeshCollider: left out " + std::to_string(leftOut) +
                     " triangles with an index outside the vertices or a non-finite corner");
    }
    meshChanged = true;
    MarkShapeChanged();
}

btCollisionShape* MeshCollider::UpdateShape(const Vec3& worldScale) {
    // The old shape goes even when no usable triangle is left; an emptied mesh then returns null
    // below, and the world takes the collider out of the broadphase.
    if (meshChanged) {
        shape.reset();
        if (!usableTriangles.empty()) {
            shape = std::make_unique<Shape>(mesh, usableTriangles);
        }
        meshChanged = false;
    }
    if (!shape) {
        return nullptr;
    }
    // Scaling the shared tree costs nothing: the tree itself is never rebuilt for a new scale.
    shape->scaled->setLocalScaling(
        btVector3(NonZero(worldScale.x), NonZero(worldScale.y), NonZero(worldScale.z)));
    return shape->scaled.get();
}

std::optional<double> MeshCollider::IntersectRay(const Vec3& origin, const Vec3& direction,
                                                 double maxDistance) const {
    if (!shape) {
        return std::nullopt;
    }
    const btCollisionObject& object = GetBulletObject();
    const btVector3 from(origin.x, origin.y, origin.z);
    const btVector3 to =
        from + btVector3(direction.x, direction.y, direction.z) * static_cast<btScalar>(maxDistance);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btTransform fromTransform = btTransform::getIdentity();
    fromTransform.setOrigin(from);
    btTransform toTransform = btTransform::getIdentity();
    toTransform.setOrigin(to);
    // Bullet's query takes a mutable object but only reads it.
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, const_cast<btCollisionObject*>(&object),
                                    object.getCollisionShape(), object.getWorldTransform(), result);
    if (!result.hasHit()) {
        return std::nullopt;
    }
    // Bullet reports the hit as a fraction of the segment: 0.25 on a 40 m segment is 10 m. The
    // length is taken from the rounded end points, as that is the segment that was cast.
    return static_cast<double>(result.m_closestHitFraction) * static_cast<double>((to - from).length());
}

}  // namespace platform
