/*
 * Deforms a rest mesh by weighted bone matrices and writes the result as a plain mesh.
 * SetBindPoses or RecordBindPoses must first fill the inverse bind matrices, one per bone in the
 * bones' order; BakeMesh multiplies each by the bone's present world matrix, then blends the
 * products per vertex. Binding and baking both walk the nodes' parent chains and do not read the
 * skeleton pose, which is only held here for others to fetch. A bone that no longer exists is left
 * out rather than treated as an error.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/scene/Node.h"

namespace platform {
namespace {

// Below this a skin matrix cannot be inverted for normals; its plain 3x3 part is used instead.
constexpr float SINGULAR_DETERMINANT = 1e-12F;

glm::vec3 ToGlm(const Vec3& v) {
    return {v.x, v.y, v.z};
}

// Scale acts first, then rotation, then translation: with scale 2 and position (5, 0, 0), an
// unrotated point at x = 1 lands at x = 7. The quaternion constructor takes w first.
glm::mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    const glm::mat4 translate = glm::translate(glm::mat4(1.0F), ToGlm(position));
    const glm::mat4 turn = glm::mat4_cast(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z));
    return glm::scale(translate * turn, ToGlm(scale));
}

// The exact product of the local transforms up the parent chain.
glm::mat4 LocalToWorld(const Node& node) {
    glm::mat4 matrix = Trs(node.GetLocalPosition(), node.GetLocalRotation(), node.GetLocalScale());
    for (const Node* up = node.GetParent(); up != nullptr; up = up->GetParent()) {
        // Each parent multiplies from the left, so shear from a rotated child under an unevenly
        // scaled parent is kept.
        matrix = Trs(up->GetLocalPosition(), up->GetLocalRotation(), up->GetLocalScale()) * matrix;
    }
    return matrix;
}

// The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
// multiplies a normal's x by 0.5. Lengths are not preserved, so the caller normalises afterwards.
glm::mat3 NormalMatrix(const glm::mat4& skin) {
    const glm::mat3 linear(skin);
    if (std::abs(glm::determinant(linear)) < SINGULAR_DETERMINANT) {
        return linear;
    }
    return glm::transpose(glm::inverse(linear));
}

}  // namespace

// Only the address of `pose` is kept, so it must stay valid for as long as `owner` does.
void SkinnedMeshRenderer::SetSkeletonPose(const Component& owner, const SkeletonPose& pose) {
    skeletonPoseOwner = Handle<const Component>(owner);
    skeletonPose = &pose;
}

const SkeletonPose* SkinnedMeshRenderer::GetSkeletonPose() const {
    const Component* owner = skeletonPoseOwner.Get();
    // The owner is checked before the raw pointer is handed out; one marked destroyed but still
    // reachable through its handle counts as gone.
    return owner != nullptr && !owner->IsDestroyed() ? skeletonPose : nullptr;
}

void SkinnedMeshRenderer::SetBindPoses(const std::vector<BindPose>& poses) {
    inverseBindMatrices.clear();
    inverseBindMatrices.reserve(poses.size());
    for (const BindPose& pose : poses) {
        // A bind pose maps the bone's frame to this node's frame; skinning needs the opposite
        // direction.
        inverseBindMatrices.push_back(glm::inverse(Trs(pose.position, pose.rotation, pose.scale)));
    }
}

void SkinnedMeshRenderer::RecordBindPoses() {
    const glm::mat4 toWorld = LocalToWorld(GetNode());
    inverseBindMatrices.clear();
    inverseBindMatrices.reserve(bones.size());
    for (const NodeHandle& bone : bones) {
        const Node* node = bone.Get();
        // A missing bone binds at this node's origin; it has no influence once skinning skips it.
        inverseBindMatrices.push_back(node != nullptr ? glm::inverse(LocalToWorld(*node)) * toWorld
                                                      : glm::mat4(1.0F));
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out, bool useScale) const {
    out.Clear();
    if (!sharedMesh) {
        return;
    }
    const Mesh& rest = *sharedMesh;

    // World frame to the output frame: this node's full transform, or its position and rotation only.
    glm::mat4 fromWorld;
    if (useScale) {
        const Node& self = GetNode();
        fromWorld = glm::inverse(Trs(self.GetPosition(), self.GetRotation(), Vec3::One()));
    } else {
        fromWorld = glm::inverse(LocalToWorld(GetNode()));
    }
    // Rest frame to the output frame; without scale the rest shape is kept as it is.
    const glm::mat4 restToOut = useScale ? fromWorld * LocalToWorld(GetNode()) : glm::mat4(1.0F);

    // One skin matrix per bone: rest frame -> bone frame at bind time -> world now -> output frame.
    const std::size_t boneCount = std::min(bones.size(), inverseBindMatrices.size());
    std::vector<glm::mat4> skin(boneCount);
    std::vector<glm::mat3> skinNormal(boneCount);
    std::vector<bool> valid(boneCount, false);
    for (std::size_t i = 0; i < boneCount; ++i) {
        if (const Node* node = bones[i].Get(); node != nullptr) {
            skin[i] = fromWorld * LocalToWorld(*node) * inverseBindMatrices[i];
            skinNormal[i] = NormalMatrix(skin[i]);
            valid[i] = true;
        }
    }
    const glm::mat3 restNormal = NormalMatrix(restToOut);

    const bool hasNormals = rest.normals.size() == rest.vertices.size();
    out.vertices.resize(rest.vertices.size());
    if (hasNormals) {
        out.normals.resize(rest.vertices.size());
    }
    for (std::size_t v = 0; v < rest.vertices.size(); ++v) {
        const glm::vec4 position(ToGlm(rest.vertices[v]), 1.0F);
        const glm::vec3 normal = hasNormals ? ToGlm(rest.normals[v]) : glm::vec3(0.0F);
        glm::mat4 blend(0.0F);
        glm::mat3 blendNormal(0.0F);
        float total = 0.0F;
        if (boneWeights && v < boneWeights->size()) {
            const BoneWeight& influence = (*boneWeights)[v];
            for (std::size_t slot = 0; slot < influence.boneIndex.size(); ++slot) {
                const std::int32_t bone = influence.boneIndex[slot];
                const float weight = influence.weight[slot];
                // Written as a negated comparison so that a NaN weight is skipped too.
                if (!(weight > 0.0F) || bone < 0 || static_cast<std::size_t>(bone) >= boneCount ||
                    !valid[static_cast<std::size_t>(bone)]) {
                    continue;
                }
                blend += skin[static_cast<std::size_t>(bone)] * weight;
                blendNormal += skinNormal[static_cast<std::size_t>(bone)] * weight;
                total += weight;
            }
        }
        glm::vec3 outPosition;
        glm::vec3 outNormal;
        if (total > 0.0F) {
            // Dividing by the weights actually used makes up for skipped slots: if only 0.5 and
            // 0.25 remain, the blended sum is divided by 0.75, and without that the vertex would
            // be drawn towards the output origin. The normal needs no division because it is
            // normalised below.
            outPosition = glm::vec3(blend * position) / total;
            outNormal = blendNormal * normal;
        } else {
            // No usable influence: the vertex keeps its rest place, scaled only when `useScale` is
            // set.
            outPosition = glm::vec3(restToOut * position);
            outNormal = restNormal * normal;
        }
        out.vertices[v] = {outPosition.x, outPosition.y, outPosition.z};
        if (hasNormals) {
            out.normals[v] = Vec3(outNormal.x, outNormal.y, outNormal.z).Normalized();
        }
    }
    out.triangles = rest.triangles;
}

}  // namespace platform
