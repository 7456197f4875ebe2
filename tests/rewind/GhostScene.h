#pragma once

#include <memory>
#include <string>

#include "platform/animation/ProceduralHumanoid.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "rewind/MeshClone.h"

namespace roomevac::testing {

inline std::shared_ptr<platform::Material> MakeMaterial(std::string name, platform::Rgba color,
                                                        platform::Material::Kind kind) {
    auto material = std::make_shared<platform::Material>();
    material->name = std::move(name);
    material->color = color;
    material->kind = kind;
    return material;
}

/// A node with a mesh filter and a mesh renderer below `parent`.
inline platform::Node& AddDrawnPart(platform::Node& parent, const std::string& name,
                                    const std::shared_ptr<platform::Material>& material = nullptr) {
    platform::Node& part = parent.GetScene().CreateNode(name, &parent);
    part.AddComponent<platform::MeshFilter>().SetSharedMesh(
        std::make_shared<platform::Mesh>(platform::MakeSphereMesh(0.5F, 8, 4)));
    part.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
    return part;
}

/// Ghost of the human figure: two drawn parts at the root's origin, for the body and the joints.
inline platform::Template HumanoidGhostTemplate() {
    return {"HumanoidGhost", [](platform::Node& root) {
                root.AddComponent<MeshClone>().cloneType = MeshClone::MeshCloneType::humanoid;
                AddDrawnPart(root, "Body");
                AddDrawnPart(root, "Joints");
            }};
}

/// Ghost of the sphere look: one drawn part where the character's sphere sits.
inline platform::Template SphereGhostTemplate() {
    return {"SphereGhost", [](platform::Node& root) {
                root.AddComponent<MeshClone>().cloneType = MeshClone::MeshCloneType::sphere;
                AddDrawnPart(root, "Sphere").SetLocalPosition({0.0F, 0.875F, 0.0F});
            }};
}

/// A character body as the looks build it: the sphere first (hidden in the humanoid look), then the
/// human figure, whose body surface has the character's colour on its own material.
struct CharacterBody {
    static constexpr platform::Rgba COLOR{0.8F, 0.3F, 0.1F, 1.0F};
    static constexpr platform::Rgba JOINT_COLOR{0.2F, 0.2F, 0.25F, 1.0F};

    std::shared_ptr<platform::Material> body =
        MakeMaterial("Body", {1, 1, 1, 1}, platform::Material::Kind::opaque);
    std::shared_ptr<platform::Material> joints =
        MakeMaterial("Joints", JOINT_COLOR, platform::Material::Kind::opaque);
    platform::Node* root = nullptr;
    platform::Node* sphere = nullptr;
    platform::ProceduralHumanoid::Parts figure;

    CharacterBody(platform::Scene& scene, platform::Node* parent) {
        root = &scene.CreateNode("Character", parent);
        sphere = &AddDrawnPart(*root, "Sphere", body);
        sphere->GetComponent<platform::MeshRenderer>()->GetMaterial().color = COLOR;
        sphere->SetActive(false);
        figure = platform::ProceduralHumanoid::Build(scene, *root, {body, joints});
        figure.body->GetMaterial().color = COLOR;
    }
};

}  // namespace roomevac::testing
