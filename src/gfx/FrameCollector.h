#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "gfx/CollectedFrame.h"
#include "gfx/InstancePool.h"
#include "gfx/SkinnedGpuMesh.h"
#include "gfx/TrailPool.h"

namespace platform {
struct Material;
class Node;
class Scene;
class Component;
class InstancedMeshRenderer;
class SkinnedMeshRenderer;
class SkeletonPose;
class TrailRenderer;
class Widget;
class WidgetPointer;
}  // namespace platform

namespace gfx {

class GpuMesh;
class MeshCache;
class UiPainter;
class WidgetPainter;

/// Walks a scene once and sorts what it shows into a CollectedFrame: opaque copies batched per mesh,
/// skinned figures per rest shape with their bone matrices, blended things, lines and trails,
/// particles and painted widgets. Only enabled components on active nodes whose layer is in the mask
/// are taken. Uploads new meshes (GL context current); draws nothing.
class FrameCollector {
public:
    /// `paletteChunkRows`: rows of bone matrices a skinning draw sees at once (see BonePalette).
    FrameCollector(MeshCache& meshCache, UiPainter& uiPainter, const WidgetPainter& widgetPainter,
                   std::size_t paletteChunkRows);
    ~FrameCollector();
    FrameCollector(const FrameCollector&) = delete;
    FrameCollector& operator=(const FrameCollector&) = delete;

    void Collect(const platform::Scene& scene, std::uint32_t layerMask, std::uint32_t backgroundLayerMask,
                 CollectedFrame& frame);
    /// Ends a frame: drops uploaded shapes whose mesh is gone.
    void EndFrame();

private:
    struct BatchKey {
        const void* mesh;
        bool lit;
        bool background;
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        std::size_t operator()(const BatchKey& key) const noexcept;
    };
    struct SkinnedShape {
        std::weak_ptr<const platform::Mesh> mesh;
        const void* weights = nullptr;
        std::unique_ptr<SkinnedGpuMesh> gpu;
    };
    struct Pool {
        const GpuMesh* mesh;
        platform::Rgba color;
        bool lit;
        bool transparent;
        std::unique_ptr<InstancePool> copies;
    };
    struct Trails {
        platform::Rgba color;
        bool transparent;
        std::unique_ptr<TrailPool> ribbons;
    };
    struct PendingWidget {
        const platform::Widget* widget;
        const platform::Node* node;
    };

    MeshCache& meshes;
    UiPainter& ui;
    const WidgetPainter& widgets;
    std::size_t chunkRows;
    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> opaqueIndex;
    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> skinIndex;
    std::unordered_map<const platform::Mesh*, SkinnedShape> skinnedShapes;
    std::vector<Pool> pools;
    std::vector<Trails> trailPools;
    std::uint64_t frameNumber = 0;
    std::vector<const platform::WidgetPointer*> pointers;
    std::vector<const platform::Widget*> hovered;
    std::vector<PendingWidget> pendingWidgets;
    platform::Mesh bakedMesh;  // a figure with a bone gone, bent on the CPU
    // The last skinned copy's bones, shared by the next one on the same skeleton.
    std::vector<const platform::Node*> lastBones;
    std::vector<glm::mat4> boneWorlds;  // of lastBones
    const std::vector<glm::mat4>* lastInverseBinds = nullptr;
    glm::mat4 lastNodeMatrix{1.0F};
    float lastPaletteFirst = -1.0F;
    std::vector<glm::mat4> boneMatrices;  // world matrices of a posed figure's bones

    CollectedFrame* frame = nullptr;
    std::uint32_t layers = 0;
    std::uint32_t backgroundLayers = 0;
    bool background = false;  // the node being visited is on a background layer

    void Visit(const platform::Node& node);
    void AddMesh(const GpuMesh& mesh, const glm::mat4& model, const platform::Material& material);
    void AddSkinned(const std::shared_ptr<platform::Component>& owner,
                    const platform::SkinnedMeshRenderer& renderer, const platform::Material& material);
    void AddCopies(const std::shared_ptr<platform::Component>& owner,
                   const platform::InstancedMeshRenderer& renderer, const GpuMesh& mesh,
                   const platform::Material& material);
    void AddTrail(const std::shared_ptr<platform::Component>& owner, const platform::TrailRenderer& trail,
                  const platform::Material& material);
    void EndPools();
    void AddStrip(std::size_t first, float width, const platform::Material& material);
    float PaletteFor(const platform::SkinnedMeshRenderer& renderer, const glm::mat4& nodeMatrix);
    /// Appends the skin matrices of the first `count` bones of `pose`.
    void AppendPosedBones(const platform::SkeletonPose& pose, const std::vector<glm::mat4>& inverseBinds,
                          std::size_t count);
    [[nodiscard]] glm::mat4 BoneWorldMatrix(const platform::Node& bone) const;
    const SkinnedGpuMesh* ShapeFor(const platform::SkinnedMeshRenderer& renderer);
    void PaintWidgets();
    ImDrawList& NextWidgetList();
};

}  // namespace gfx
