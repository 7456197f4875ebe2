#include "gfx/InstancePool.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "gfx/GpuMesh.h"
#include "gfx/InstanceAttributes.h"
#include "gfx/ViewMath.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/scene/Node.h"

namespace gfx {
namespace {

using platform::Vec3;

constexpr std::size_t LEAST_STRETCH = 16;
constexpr std::size_t LEAST_BUFFER = 256;
const MeshInstance NOTHING{glm::mat4(0.0F), glm::vec4(0.0F)};

bool SameOwner(const std::weak_ptr<const void>& kept, const std::shared_ptr<const void>& owner) {
    return !kept.owner_before(owner) && !owner.owner_before(kept);
}

}  // namespace

InstancePool::InstancePool(const GpuMesh& drawnMesh, const glm::vec4& drawnColor)
    : mesh(drawnMesh), color(drawnColor) {
    glGenBuffers(1, &buffer);
}

InstancePool::~InstancePool() {
    glDeleteBuffers(1, &buffer);
}

void InstancePool::Update(const std::shared_ptr<const void>& owner,
                          const platform::InstancedMeshRenderer& renderer, std::uint64_t frame) {
    Stretch& stretch = stretches[owner.get()];
    const bool fresh = !SameOwner(stretch.owner, owner) || stretch.capacity == 0;
    const glm::mat4 node = NodeWorldMatrix(renderer.GetNode());
    const Vec3 scale = renderer.GetInstanceWorldScale();
    const std::size_t count = renderer.GetInstanceCount();
    if (count == 0 && stretch.capacity == 0) {
        stretch.owner = owner;
        stretch.frame = frame;
        return;
    }
    bool rewrite = fresh || stretch.clears != renderer.GetClearCount() || stretch.node != node ||
                   stretch.scale != scale || count < stretch.count;
    stretch.owner = owner;
    stretch.node = node;
    stretch.scale = scale;
    stretch.clears = renderer.GetClearCount();
    stretch.frame = frame;
    if (count > stretch.capacity) {
        Place(stretch, count);
        rewrite = true;
    }
    if (rewrite) {
        Write(stretch, renderer, 0);
    } else if (count > stretch.count) {
        Write(stretch, renderer, stretch.count);
    }
    stretch.count = count;
}

void InstancePool::Write(Stretch& stretch, const platform::InstancedMeshRenderer& renderer,
                         std::size_t from) {
    if (from == 0) {
        stretch.positionSum = Vec3::Zero();
    }
    staging.clear();
    const glm::vec3 size(stretch.scale.x, stretch.scale.y, stretch.scale.z);
    const std::vector<Vec3>& positions = renderer.GetInstancePositions();
    for (std::size_t i = from; i < positions.size(); ++i) {
        const glm::vec4 at = stretch.node * glm::vec4(positions[i].x, positions[i].y, positions[i].z, 1.0F);
        staging.push_back({glm::scale(glm::translate(glm::mat4(1.0F), glm::vec3(at)), size), color});
        stretch.positionSum += Vec3(at.x, at.y, at.z);
    }
    if (from == 0) {
        // The rest of the stretch shows nothing.
        staging.resize(stretch.capacity, NOTHING);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>((stretch.first + from) * sizeof(MeshInstance)),
                    static_cast<GLsizeiptr>(staging.size() * sizeof(MeshInstance)), staging.data());
}

void InstancePool::Place(Stretch& stretch, std::size_t count) {
    if (stretch.capacity > 0) {
        Zero(stretch.first, stretch.capacity);
        holes.emplace_back(stretch.first, stretch.capacity);
    }
    const std::size_t needed = std::max(LEAST_STRETCH, count + count / 2);
    const auto hole =
        std::find_if(holes.begin(), holes.end(), [&](const auto& h) { return h.second >= needed; });
    if (hole != holes.end()) {
        stretch.first = hole->first;
        stretch.capacity = hole->second;
        holes.erase(hole);
        return;
    }
    Reserve(used + needed);
    stretch.first = used;
    stretch.capacity = needed;
    used += needed;
}

void InstancePool::Reserve(std::size_t copies) {
    if (copies <= capacity) {
        return;
    }
    const std::size_t grown = std::max({copies, 2 * capacity, LEAST_BUFFER});
    GLuint larger = 0;
    glGenBuffers(1, &larger);
    glBindBuffer(GL_COPY_WRITE_BUFFER, larger);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(grown * sizeof(MeshInstance)), nullptr,
                 GL_DYNAMIC_DRAW);
    if (used > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                            static_cast<GLsizeiptr>(used * sizeof(MeshInstance)));
    }
    glDeleteBuffers(1, &buffer);
    buffer = larger;
    capacity = grown;
}

void InstancePool::Zero(std::size_t first, std::size_t count) {
    staging.assign(count, NOTHING);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(MeshInstance)),
                    static_cast<GLsizeiptr>(count * sizeof(MeshInstance)), staging.data());
}

void InstancePool::EndFrame(std::uint64_t frame) {
    shown = 0;
    for (auto it = stretches.begin(); it != stretches.end();) {
        Stretch& stretch = it->second;
        if (stretch.frame != frame || stretch.owner.expired()) {
            Zero(stretch.first, stretch.capacity);
            holes.emplace_back(stretch.first, stretch.capacity);
            it = stretches.erase(it);
            continue;
        }
        shown += stretch.count;
        ++it;
    }
}

Vec3 InstancePool::GetCentre() const {
    Vec3 sum;
    for (const auto& [key, stretch] : stretches) {
        sum += stretch.positionSum;
    }
    return shown > 0 ? sum / static_cast<float>(shown) : sum;
}

void InstancePool::Draw() const {
    if (shown == 0) {
        return;
    }
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    PointMeshInstances(0);
    mesh.DrawInstanced(static_cast<int>(used));
}

}  // namespace gfx
