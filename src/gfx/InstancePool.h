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
/// in one buffer drawn with one call. Each renderer holds a stretch of the buffer; copies added since
/// the last frame are appended to it, and it is written again only when its node moves, its copies are
/// cleared or it outgrows its stretch. Stretches of renderers gone or not drawn are zeroed (their
/// copies have no size and show nothing) and reused.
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

    [[nodiscard]] const GpuMesh& GetMesh() const { return mesh; }
    [[nodiscard]] bool IsEmpty() const { return shown == 0; }
    /// Mean position of the copies shown, world.
    [[nodiscard]] platform::Vec3 GetCentre() const;

private:
    struct Stretch {
        std::weak_ptr<const void> owner;
        std::size_t first = 0;
        std::size_t capacity = 0;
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
    std::size_t capacity = 0;  // copies the buffer holds
    std::size_t used = 0;      // copies from the start that are drawn (stretches and holes)
    std::size_t shown = 0;     // copies of live stretches
    std::unordered_map<const void*, Stretch> stretches;
    std::vector<std::pair<std::size_t, std::size_t>> holes;  // free stretches: first, capacity
    std::vector<MeshInstance> staging;

    void Write(Stretch& stretch, const platform::InstancedMeshRenderer& renderer, std::size_t from);
    void Place(Stretch& stretch, std::size_t count);
    void Zero(std::size_t first, std::size_t count);
    void Reserve(std::size_t copies);
};

}  // namespace gfx
