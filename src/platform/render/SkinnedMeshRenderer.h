#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/math/Mesh.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkeletonPose.h"
#include "platform/scene/Handle.h"

namespace platform {

/// Up to four bone influences of one vertex. Unused slots have weight 0.
struct BoneWeight {
    std::array<std::int32_t, 4> boneIndex{};  ///< Indices into the renderer's bones. [Limit: 0 .. bones - 1]
    std::array<float, 4> weight{};  ///< Influence of each slot; the sum is normalised when skinning.

    static BoneWeight Single(std::int32_t bone) { return {{bone, 0, 0, 0}, {1.0F, 0.0F, 0.0F, 0.0F}}; }
    static BoneWeight Blend(std::int32_t a, std::int32_t b, float weightOfB) {
        return {{a, b, 0, 0}, {1.0F - weightOfB, weightOfB, 0.0F, 0.0F}};
    }
};

/// A bone's pose in the renderer node's frame at the time the mesh was bound to it.
struct BindPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
};

/// Draws a mesh deformed by a skeleton (linear blend skinning). The mesh, its weights and the bind
/// poses describe the rest shape in this node's local frame; the bones are scene nodes anywhere in
/// the scene, usually children of the figure's root.
class SkinnedMeshRenderer : public Renderer {
public:
    /// The rest-shape mesh in this node's local frame (shared between copies of a figure).
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh) { sharedMesh = std::move(mesh); }
    [[nodiscard]] const std::shared_ptr<const Mesh>& GetSharedMesh() const { return sharedMesh; }

    /// One entry per mesh vertex; vertices without an entry, or whose bones are all gone, stay in rest shape.
    void SetBoneWeights(std::shared_ptr<const std::vector<BoneWeight>> weights) {
        boneWeights = std::move(weights);
    }
    [[nodiscard]] const std::shared_ptr<const std::vector<BoneWeight>>& GetBoneWeights() const {
        return boneWeights;
    }

    void SetBones(std::vector<NodeHandle> nodes) { bones = std::move(nodes); }
    [[nodiscard]] const std::vector<NodeHandle>& GetBones() const { return bones; }

    /// Where the bones' poses are kept together (an animator's), owned by `owner`; drawing reads them
    /// there when its bones are the pose's, in its order.
    void SetSkeletonPose(const Component& owner, const SkeletonPose& pose);
    /// The pose set, or nullptr when none is set or its owner is gone.
    [[nodiscard]] const SkeletonPose* GetSkeletonPose() const;

    /// One per bone: where the bone stood relative to this node when the mesh was bound.
    void SetBindPoses(const std::vector<BindPose>& poses);
    /// Binds the mesh to the bones as they stand now, relative to this node.
    void RecordBindPoses();
    /// One per bind pose: this node's frame to the bone's frame at bind time.
    [[nodiscard]] const std::vector<glm::mat4>& GetInverseBindMatrices() const { return inverseBindMatrices; }

    /// Writes the present deformed shape, with normals and the mesh's triangles, into `out`.
    /// Without `useScale` the shape is in this node's local frame, so it looks like the live figure
    /// when drawn with this node's full transform. With `useScale` this node's world scale is applied
    /// as well: the shape is relative to this node's position and rotation only, in world size.
    void BakeMesh(Mesh& out, bool useScale = false) const;

private:
    std::shared_ptr<const Mesh> sharedMesh;
    std::shared_ptr<const std::vector<BoneWeight>> boneWeights;
    std::vector<NodeHandle> bones;
    Handle<const Component> skeletonPoseOwner;
    const SkeletonPose* skeletonPose = nullptr;  ///< Read only while its owner lives.
    std::vector<glm::mat4> inverseBindMatrices;  ///< This node's frame to each bone's frame at bind time.
};

}  // namespace platform
