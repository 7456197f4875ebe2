#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "gfx/CollectedFrame.h"
#include "platform/math/Vec3.h"

namespace platform {
class InstancedMeshRenderer;
}

namespace gfx {

class GpuMesh;

/// The copies of every instanced renderer of one mesh and colour, kept on the GPU from frame to frame
/// in one buffer drawn with one call. The buffer is cut into pages of a few copies; each renderer holds
/// pages, in any order (the pool is drawn whole). Copies added since the last frame go into its last
/// page or a new one; its copies are written again only when its node moves or they are cleared. Pages
/// of renderers gone or not drawn are zeroed (their copies have no size and show nothing) and reused.
class InstancePool {
public:
    InstancePool(const GpuMesh& mesh, const glm::vec4& color);
    ~InstancePool();
    InstancePool(const InstancePool&) = delete;
    InstancePool& operator=(const InstancePool&) = delete;

    /// Brings `renderer`'s copies up to date for frame `frame`; `owner` tells it from a later one at
    /// the same address.
    void Update(const std::shared_ptr<const void>& owner, const platform::InstancedMeshRenderer& renderer,
                std::uint64_t frame);
    /// Ends frame `frame`: the copies of renderers not updated in it are hidden.
    void EndFrame(std::uint64_t frame);
    /// Draws every copy with the instanced mesh program in use.
    void Draw() const;
    /// Draws every copy as a square of four corners (a triangle strip) with the sphere program and a
    /// vertex array without attributes of its own in use.
    void DrawAsSpheres() const;

    [[nodiscard]] const GpuMesh& GetMesh() const { return mesh; }
    [[nodiscard]] bool IsEmpty() const { return shown == 0; }
    /// Mean position of the copies shown, world.
    [[nodiscard]] platform::Vec3 GetCentre() const;

private:
    struct Owned {
        std::weak_ptr<const void> owner;
        std::vector<std::size_t> pages;
        std::size_t count = 0;
        std::uint64_t clears = 0;
        glm::mat4 node{1.0F};
        platform::Vec3 scale;
        platform::Vec3 positionSum;
        std::uint64_t frame = 0;
    };

    const GpuMesh& mesh;
    glm::vec4 color;
    unsigned int buffer = 0;
    std::size_t pageCapacity = 0;  // pages the buffer holds
    std::size_t pageCount = 0;     // pages from the start in use or free, all drawn
    std::size_t shown = 0;         // copies of live renderers
    std::unordered_map<const void*, Owned> owned;
    std::vector<std::size_t> freePages;  // zeroed
    std::vector<MeshInstance> staging;

    void Write(Owned& copies, const platform::InstancedMeshRenderer& renderer, std::size_t from);
    void Release(Owned& copies, std::size_t keptPages);
    std::size_t NewPage();
    void Reserve(std::size_t pages);
};

}  // namespace gfx
