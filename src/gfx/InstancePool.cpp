/*
 * Keeps the copies of many instanced renderers in one GPU buffer and rewrites only what changed.
 * In a frame, Update runs for each renderer drawn, then EndFrame drops the others and counts the
 * copies, and only then do Draw, DrawAsSpheres and GetCentre give a result that fits the frame.
 * Update hands new or changed copies to Write, which takes pages from NewPage and gives back spare
 * ones through Release. Both draw calls cover every page handed out so far, free ones included, so
 * a slot without a copy must hold zeros.
 */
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

constexpr std::size_t PAGE = 16;  // copies per page
constexpr std::size_t LEAST_PAGES = 64;
const MeshInstance NOTHING{glm::mat4(0.0F), glm::vec4(0.0F)};

// Compares the owning control blocks, not addresses, so it also tells a dead owner from a new
// object at the same address.
bool SameOwner(const std::weak_ptr<const void>& kept, const std::shared_ptr<const void>& owner) {
    return !kept.owner_before(owner) && !owner.owner_before(kept);
}

constexpr GLintptr CopyOffset(std::size_t page, std::size_t slot) {
    return static_cast<GLintptr>((page * PAGE + slot) * sizeof(MeshInstance));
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
    Owned& copies = owned[owner.get()];
    const bool fresh = !SameOwner(copies.owner, owner);
    if (fresh) {
        Release(copies, 0);
        copies.count = 0;
    }
    const glm::mat4 node = NodeWorldMatrix(renderer.GetNode());
    const Vec3 scale = renderer.GetInstanceWorldScale();
    const std::size_t count = renderer.GetInstanceCount();
    // The clear count catches a renderer that was cleared and refilled to the same or a greater
    // number, which the count alone would miss.
    const bool rewrite = fresh || copies.clears != renderer.GetClearCount() || copies.node != node ||
                         copies.scale != scale || count < copies.count;
    copies.owner = owner;
    // Write reads node and scale from the record, so they are stored first; count is left for
    // Write to set, as the append below still needs the old one.
    copies.node = node;
    copies.scale = scale;
    copies.clears = renderer.GetClearCount();
    copies.frame = frame;
    if (rewrite) {
        Write(copies, renderer, 0);
    } else if (count > copies.count) {
        Write(copies, renderer, copies.count);
    }
}

void InstancePool::Write(Owned& copies, const platform::InstancedMeshRenderer& renderer, std::size_t from) {
    const std::vector<Vec3>& positions = renderer.GetInstancePositions();
    const std::size_t count = positions.size();
    // Rounds up: 20 copies need (20 + 15) / 16 = 2 pages.
    const std::size_t pagesNeeded = (count + PAGE - 1) / PAGE;
    if (from == 0) {
        copies.positionSum = Vec3::Zero();
        Release(copies, pagesNeeded);
    }
    while (copies.pages.size() < pagesNeeded) {
        copies.pages.push_back(NewPage());
    }
    const glm::vec3 size(copies.scale.x, copies.scale.y, copies.scale.z);
    // Bound only now, since NewPage may have replaced the buffer through Reserve.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Page by page: each stretch of new copies is one upload.
    for (std::size_t i = from; i < count;) {
        const std::size_t page = i / PAGE;
        const std::size_t end = std::min(count, (page + 1) * PAGE);
        staging.clear();
        for (std::size_t k = i; k < end; ++k) {
            // The node's matrix moves only the position; the copy gets the scale but no turn of
            // its own.
            const glm::vec4 at =
                copies.node * glm::vec4(positions[k].x, positions[k].y, positions[k].z, 1.0F);
            staging.push_back({glm::scale(glm::translate(glm::mat4(1.0F), glm::vec3(at)), size), color});
            copies.positionSum += Vec3(at.x, at.y, at.z);
        }
        // With 20 copies the second page gets 4 copies and 12 zeroed slots, which wipes what a
        // longer earlier write left there. An append needs no padding because the rest of its page
        // is zero already.
        if (from == 0 && end == count) {
            staging.resize(staging.size() + ((page + 1) * PAGE - end), NOTHING);  // the rest of the page
        }
        glBufferSubData(GL_ARRAY_BUFFER, CopyOffset(copies.pages[page], i % PAGE),
                        static_cast<GLsizeiptr>(staging.size() * sizeof(MeshInstance)), staging.data());
        i = end;
    }
    copies.count = count;
}

void InstancePool::Release(Owned& copies, std::size_t keptPages) {
    if (copies.pages.size() <= keptPages) {
        return;
    }
    // Pages are zeroed before they are listed as free: they go on being drawn, and an append into
    // a reused page relies on the zeros.
    staging.assign(PAGE, NOTHING);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (std::size_t p = keptPages; p < copies.pages.size(); ++p) {
        glBufferSubData(GL_ARRAY_BUFFER, CopyOffset(copies.pages[p], 0),
                        static_cast<GLsizeiptr>(PAGE * sizeof(MeshInstance)), staging.data());
        freePages.push_back(copies.pages[p]);
    }
    copies.pages.resize(keptPages);
}

std::size_t InstancePool::NewPage() {
    if (!freePages.empty()) {
        const std::size_t page = freePages.back();
        freePages.pop_back();
        return page;
    }
    Reserve(pageCount + 1);
    // A new page is zeroed as it is filled (Write pads the last page of a renderer).
    staging.assign(PAGE, NOTHING);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, CopyOffset(pageCount, 0),
                    static_cast<GLsizeiptr>(PAGE * sizeof(MeshInstance)), staging.data());
    return pageCount++;
}

void InstancePool::Reserve(std::size_t pages) {
    if (pages <= pageCapacity) {
        return;
    }
    // Doubling keeps the copying rare: the first page reserves 64, and the 65th makes max(65, 128,
    // 64) = 128.
    const std::size_t grown = std::max({pages, 2 * pageCapacity, LEAST_PAGES});
    GLuint larger = 0;
    glGenBuffers(1, &larger);
    glBindBuffer(GL_COPY_WRITE_BUFFER, larger);
    glBufferData(GL_COPY_WRITE_BUFFER, CopyOffset(grown, 0), nullptr, GL_DYNAMIC_DRAW);
    if (pageCount > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, CopyOffset(pageCount, 0));
    }
    glDeleteBuffers(1, &buffer);
    buffer = larger;
    pageCapacity = grown;
}

void InstancePool::EndFrame(std::uint64_t frame) {
    shown = 0;
    for (auto it = owned.begin(); it != owned.end();) {
        Owned& copies = it->second;
        if (copies.frame != frame || copies.owner.expired()) {
            // Released before the erase, because the page numbers are held only in this record and
            // would otherwise never be reused.
            Release(copies, 0);
            it = owned.erase(it);
            continue;
        }
        shown += copies.count;
        ++it;
    }
}

Vec3 InstancePool::GetCentre() const {
    Vec3 sum;
    for (const auto& [key, copies] : owned) {
        sum += copies.positionSum;
    }
    return shown > 0 ? sum / static_cast<float>(shown) : sum;
}

void InstancePool::Draw() const {
    if (shown == 0) {
        return;
    }
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Pointed anew for each draw, as Reserve may have swapped the buffer and another pool may
    // share the mesh's vertex array.
    PointMeshInstances(0);
    mesh.DrawInstanced(static_cast<int>(pageCount * PAGE));
}

void InstancePool::DrawAsSpheres() const {
    if (shown == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    PointMeshInstances(0);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(pageCount * PAGE));
}

}  // namespace gfx
