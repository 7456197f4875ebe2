#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <imgui.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"

namespace gfx {

class GpuMesh;
class InstancePool;
class TrailPool;
class SkinnedGpuMesh;

/// One copy of a mesh, as the instanced mesh program reads it.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
};

/// One skinned copy, as the skinned mesh program reads it.
struct SkinInstance {
    glm::vec4 color;
    glm::vec4 palette;  ///< x: its first row in the palette; y: bone count
};

/// Opaque copies of one mesh drawn with one call.
struct MeshBatch {
    const GpuMesh* mesh = nullptr;
    bool lit = true;
    bool background = false;  ///< on a background layer: never hides a widget, faded in some views
    std::vector<MeshInstance> instances;
    std::vector<platform::Vec3> centres;  ///< world centre of each copy, for sorting when faded
};

/// Opaque skinned copies of one rest shape drawn with one call.
struct SkinBatch {
    const SkinnedGpuMesh* mesh = nullptr;
    bool lit = true;
    std::vector<SkinInstance> instances;
    std::vector<glm::vec4> bounds;  ///< per copy: a world sphere (centre, radius) around any pose
};

/// A blended thing, sorted by distance in each view.
struct BlendedItem {
    enum class Kind { mesh, skin, strip, pool, trails };
    Kind kind = Kind::mesh;
    const void* mesh = nullptr;  ///< GpuMesh, SkinnedGpuMesh, InstancePool or TrailPool; none for strips
    bool lit = false;
    bool background = false;  ///< on a background layer: faded in some views
    std::size_t index = 0;    ///< into the frame's blended instances, skin instances or strips
    platform::Vec3 centre;
    platform::Rgba color;
    float radius = -1.0F;  ///< of a sphere around `centre` outside which nothing is drawn; below 0: none
};

/// The kept copies of instanced renderers of one mesh and colour, drawn with one call.
struct PoolDraw {
    const InstancePool* pool = nullptr;
    bool lit = true;
};

/// The kept ribbons of trails of one colour, drawn with one call.
struct TrailDraw {
    const TrailPool* pool = nullptr;
    glm::vec4 color{1.0F};
};

/// A line or trail: a range of the frame's strip points, widened to a camera-facing ribbon per view.
struct Strip {
    std::size_t first = 0;
    std::size_t count = 0;
    float width = 0.0F;
    platform::Rgba color;
};

struct ParticleSpot {
    platform::Vec3 centre;
    float size = 0.0F;
    platform::Rgba color;
};

struct WidgetDraw {
    std::size_t list = 0;  ///< into the frame's widget lists
    glm::mat4 model{1.0F};
    bool onTop = false;
};

/// What a frame draws, collected once from the scene and drawn into each view. Its vectors keep
/// their room from frame to frame.
struct CollectedFrame {
    std::uint32_t layerMask = 0xFFFFFFFFU;
    std::vector<MeshBatch> opaqueBatches;
    std::vector<SkinBatch> skinBatches;
    std::vector<PoolDraw> opaquePools;
    std::vector<TrailDraw> opaqueTrails;
    std::vector<glm::vec4> palette;  ///< bone matrices of every skinned copy, three rows each (BonePalette)
    std::vector<MeshInstance> blendedInstances;
    std::vector<SkinInstance> blendedSkins;
    std::vector<BlendedItem> blended;
    std::vector<platform::Vec3> stripPoints;
    std::vector<Strip> opaqueStrips;
    std::vector<Strip> blendedStrips;
    std::vector<ParticleSpot> particles;
    std::vector<WidgetDraw> widgetDraws;
    std::vector<std::unique_ptr<ImDrawList>> widgetLists;  ///< pool, reused from frame to frame

    /// Empties the frame, keeping every vector's room and the batches' meshes.
    void Clear();
};

}  // namespace gfx
