/*
 * Makes the shared unit meshes and puts nodes that draw them into the scene. Add creates the node,
 * places it and leaves the drawing components to Draw.
 */
#include "content/Shapes.h"

#include <utility>

#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/scene/Scene.h"

namespace roomevac {

// Built on the first call and kept until the program ends. Callers get the same mesh, so editing
// its vertices would change every node that shows it.
const std::shared_ptr<platform::Mesh>& Shapes::UnitBox() {
    static const auto mesh = std::make_shared<platform::Mesh>(platform::MakeBoxMesh());
    return mesh;
}

const std::shared_ptr<platform::Mesh>& Shapes::UnitSphere() {
    // A radius of 0.5 gives diameter 1, so a node's scale is the sphere's diameter, not its
    // radius.
    static const auto mesh = std::make_shared<platform::Mesh>(platform::MakeSphereMesh(0.5F, 24, 12));
    return mesh;
}

const std::shared_ptr<platform::Mesh>& Shapes::UnitCylinder() {
    static const auto mesh = std::make_shared<platform::Mesh>(platform::MakeCylinderMesh(0.5F, 1.0F, 24));
    return mesh;
}

void Shapes::Draw(platform::Node& node, const std::shared_ptr<platform::Mesh>& mesh,
                  const std::shared_ptr<platform::Material>& material) {
    node.AddComponent<platform::MeshFilter>().SetSharedMesh(mesh);
    node.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
}

platform::Node& Shapes::Add(platform::Node& parent, std::string name,
                            const std::shared_ptr<platform::Mesh>& mesh, const platform::Vec3& center,
                            const platform::Vec3& size, const std::shared_ptr<platform::Material>& material,
                            const platform::Quat& rotation) {
    platform::Node& node = parent.GetScene().CreateNode(std::move(name), &parent);
    node.SetLocalPosition(center);
    node.SetLocalRotation(rotation);
    // The size is kept as the node's scale, so nodes and colliders put on or below it are
    // stretched as well.
    node.SetLocalScale(size);
    Draw(node, mesh, material);
    return node;
}

}  // namespace roomevac
