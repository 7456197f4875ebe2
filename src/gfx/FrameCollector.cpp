/*
 * Turns one walk over a scene into the lists a renderer draws from. Collect points the collector
 * at the caller's frame and runs Visit per node, which hands the renderers it knows to the Add
 * methods; these fill the frame at once or feed instance and trail pools that outlive it. EndPools
 * and PaintWidgets run after the walk, when the pools have their updates and the pointers are
 * gathered. The frame holds raw pointers to shapes and pools owned here, so the order to keep is
 * Collect, then drawing, then EndFrame.
 */
#include "gfx/FrameCollector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "gfx/BonePalette.h"
#include "gfx/GpuMesh.h"
#include "gfx/MeshCache.h"
#include "gfx/UiPainter.h"
#include "gfx/ViewMath.h"
#include "gfx/WidgetPainter.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetPointer.h"
#include "platform/ui/WidgetRect.h"

namespace gfx {
namespace {

using platform::Material;
using platform::Rgba;
using platform::Vec3;

// Used when a renderer's drawn material is null, so that the Add methods can take a reference.
const Material DEFAULT_MATERIAL{};
/// How far a posed figure may reach beyond its rest shape's sphere, as a share of its radius.
constexpr float POSE_REACH = 1.5F;

bool IsTransparent(const Material& material) {
    return material.kind == Material::Kind::transparent;
}

/// The colour drawn: opaque materials ignore their alpha.
Rgba DrawnColor(const Material& material) {
    // Forcing alpha to 1 also lets opaque materials that differ only in alpha share a pool in
    // AddCopies and AddTrail, which compare the drawn colour.
    return IsTransparent(material) ? material.color : material.color.WithAlpha(1.0F);
}

glm::vec4 ToGlm(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

Vec3 TransformPoint(const glm::mat4& m, const Vec3& p) {
    const glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0F);
    return {r.x, r.y, r.z};
}

/// False for matrices that flatten a shape to nothing (zero scale) or are broken.
bool IsDrawable(const glm::mat4& model) {
    // The upper 3×3 part holds rotation and scale, and its determinant is the factor by which
    // volume changes. A uniform scale of 0.001 gives 1e-9 and passes, 0.00001 gives 1e-15 and is
    // dropped. Mirrored shapes have a negative determinant, hence the absolute value; NaN and
    // infinity fail the finite test.
    const float determinant = glm::determinant(glm::mat3(model));
    return std::isfinite(determinant) && std::abs(determinant) >= 1e-12F;
}

/// Appends the rows of an affine matrix, as the skinning shader reads them.
void AppendRows(std::vector<glm::vec4>& palette, const glm::mat4& m) {
    for (int row = 0; row < 3; ++row) {
        // glm indexes by column first, so this gathers one row across the four columns, with the
        // translation in its last value. The fourth row of an affine matrix is (0, 0, 0, 1) and is
        // not stored, so a matrix takes three entries.
        palette.emplace_back(m[0][row], m[1][row], m[2][row], m[3][row]);
    }
}

Vec3 Centre(const std::vector<Vec3>& points, std::size_t first, std::size_t count) {
    Vec3 sum;
    for (std::size_t i = first; i < first + count; ++i) {
        sum += points[i];
    }
    // An empty range skips the division by zero. Points at x = 0, 2 and 4 give x = 2.
    return count == 0 ? sum : sum / static_cast<float>(count);
}

}  // namespace

std::size_t FrameCollector::BatchKeyHash::operator()(const BatchKey& key) const noexcept {
    // Mixing in a fixed value per flag gives the lit and background variants of one mesh different
    // hashes. Collisions do no harm, as BatchKey's equality compares all three fields.
    return std::hash<const void*>()(key.mesh) ^ (key.lit ? 0x9E3779B9U : 0U) ^
           (key.background ? 0x7F4A7C15U : 0U);
}

FrameCollector::FrameCollector(MeshCache& meshCache, UiPainter& uiPainter, const WidgetPainter& widgetPainter,
                               std::size_t paletteChunkRows)
    : meshes(meshCache), ui(uiPainter), widgets(widgetPainter), chunkRows(paletteChunkRows) {}

FrameCollector::~FrameCollector() = default;

void FrameCollector::Collect(const platform::Scene& scene, std::uint32_t layerMask,
                             std::uint32_t backgroundLayerMask, CollectedFrame& collected) {
    frame = &collected;
    frame->Clear();
    frame->layerMask = layerMask;
    layers = layerMask;
    backgroundLayers = backgroundLayerMask;
    pointers.clear();
    pendingWidgets.clear();
    // A negative value marks the shared palette as not set. The frame starts with a new palette,
    // and PaletteFor tests this first, so a row number or inverse bind pointer kept from the
    // previous frame is not used.
    lastPaletteFirst = -1.0F;
    // Raised before the walk: the pools get the same number in Update and in EndFrame.
    ++frameNumber;
    scene.VisitNodes([this](platform::Node& node) { Visit(node); }, false);
    // Must follow the walk, because a pool gathers copies from many nodes before its totals and
    // centre can be read.
    EndPools();
    PaintWidgets();
    frame = nullptr;
}

void FrameCollector::Visit(const platform::Node& node) {
    for (const auto& component : node.GetComponents()) {
        // Pointers are gathered ahead of the layer test, so one on a layer outside the mask, or a
        // disabled one, still counts for hovering.
        if (const auto* pointer = dynamic_cast<const platform::WidgetPointer*>(component.get());
            pointer != nullptr && !component->IsDestroyed()) {
            pointers.push_back(pointer);
        }
    }
    const int layer = node.GetLayer();
    // The range is tested before the shift, since shifting by a negative count or by the width of
    // the type is undefined. Layer 3, for example, needs bit 0x8 in the mask.
    if (layer < 0 || layer >= platform::Node::LAYER_COUNT || (layers & (1U << layer)) == 0) {
        return;
    }
    // Kept as a member for the Add methods called below for this node, so it must be set before
    // the component loop.
    background = (backgroundLayers & (1U << layer)) != 0;
    for (const auto& component : node.GetComponents()) {
        if (component->IsDestroyed() || !component->IsEnabled()) {
            continue;
        }
        const platform::Component* c = component.get();
        if (const auto* widget = dynamic_cast<const platform::Widget*>(c)) {
            // Painting waits until the walk is over, because a pointer on a later node may be
            // hovering over this widget.
            pendingWidgets.push_back({widget, &node});
            continue;
        }
        const auto* renderer = dynamic_cast<const platform::Renderer*>(c);
        if (renderer == nullptr) {
            continue;
        }
        const Material* material = renderer->GetDrawnMaterial();
        const Material& drawn = material != nullptr ? *material : DEFAULT_MATERIAL;
        if (dynamic_cast<const platform::MeshRenderer*>(c) != nullptr) {
            if (const auto* filter = node.GetComponent<platform::MeshFilter>(); filter != nullptr) {
                if (const GpuMesh* mesh = meshes.Get(*filter); mesh != nullptr) {
                    AddMesh(*mesh, NodeWorldMatrix(node), drawn);
                }
            }
        } else if (const auto* copies = dynamic_cast<const platform::InstancedMeshRenderer*>(c)) {
            // A copy renderer takes its mesh from the filter on its own node; without a filter, or
            // when the cache gives no mesh, nothing is added.
            const auto* filter = node.GetComponent<platform::MeshFilter>();
            if (const GpuMesh* mesh = filter != nullptr ? meshes.Get(*filter) : nullptr; mesh != nullptr) {
                AddCopies(component, *copies, *mesh, drawn);
            }
        } else if (const auto* skinned = dynamic_cast<const platform::SkinnedMeshRenderer*>(c)) {
            AddSkinned(component, *skinned, drawn);
        } else if (const auto* line = dynamic_cast<const platform::LineRenderer*>(c)) {
            // The start is taken before the points go in, so AddStrip can work out the count from
            // the growth of the array.
            const std::size_t first = frame->stripPoints.size();
            frame->stripPoints.insert(frame->stripPoints.end(), line->GetPositions().begin(),
                                      line->GetPositions().end());
            AddStrip(first, line->width, drawn);
        } else if (const auto* trail = dynamic_cast<const platform::TrailRenderer*>(c)) {
            AddTrail(component, *trail, drawn);
        } else if (const auto* effect = dynamic_cast<const platform::ParticleEffect*>(c)) {
            const Vec3 scale = node.GetLossyScale();
            // A particle has one size but a node has three scales, so their mean magnitude is
            // used: scales of 2, -2 and 5 give 3.
            const float sizeScale = (std::abs(scale.x) + std::abs(scale.y) + std::abs(scale.z)) / 3.0F;
            for (const platform::ParticleEffect::Particle& particle : effect->GetParticles()) {
                frame->particles.push_back(
                    {node.TransformPoint(particle.position), particle.size * sizeScale, particle.color});
            }
        }
    }
}

void FrameCollector::AddMesh(const GpuMesh& mesh, const glm::mat4& model, const Material& material) {
    if (mesh.IsEmpty() || !IsDrawable(model)) {
        return;
    }
    const MeshInstance instance{model, ToGlm(DrawnColor(material))};
    const Vec3 centre = TransformPoint(model, mesh.GetCentre());
    if (IsTransparent(material)) {
        // The item stores the instance array's size before the push below, which is the index the
        // instance then gets. Swapping the two pushes would make each item point one past its own
        // instance.
        frame->blended.push_back({BlendedItem::Kind::mesh, &mesh, material.lit, background,
                                  frame->blendedInstances.size(), centre, DrawnColor(material)});
        frame->blendedInstances.push_back(instance);
        return;
    }
    const BatchKey key{&mesh, material.lit, background};
    // Looks up the batch and reserves the next index in one step; the index stored for a new key
    // is the position the push below fills.
    auto [it, added] = opaqueIndex.try_emplace(key, frame->opaqueBatches.size());
    if (added) {
        frame->opaqueBatches.push_back({&mesh, material.lit, background, {}, {}});
    }
    MeshBatch& batch = frame->opaqueBatches[it->second];
    // Instances and centres are parallel arrays: entry i of one belongs to entry i of the other,
    // so both grow together.
    batch.instances.push_back(instance);
    batch.centres.push_back(centre);
}

const SkinnedGpuMesh* FrameCollector::ShapeFor(const platform::SkinnedMeshRenderer& renderer) {
    const std::shared_ptr<const platform::Mesh>& mesh = renderer.GetSharedMesh();
    if (mesh == nullptr || mesh->Empty()) {
        return nullptr;
    }
    SkinnedShape& shape = skinnedShapes[mesh.get()];
    const void* weights = renderer.GetBoneWeights().get();
    // An address may be reused by a new mesh once the old one is gone.
    const bool stale = shape.gpu == nullptr || shape.weights != weights || shape.mesh.owner_before(mesh) ||
                       mesh.owner_before(shape.mesh);
    // Two owners are the same when neither orders before the other. The stored weak pointer keeps
    // the old control block alive, so a new mesh at a reused address has a different one and is
    // noticed. Weights are compared by address, and a new entry has no GPU shape yet, so it is
    // built here too.
    if (stale) {
        shape.mesh = mesh;
        shape.weights = weights;
        shape.gpu = std::make_unique<SkinnedGpuMesh>(*mesh, renderer.GetBoneWeights().get());
    }
    // An empty GPU shape stays in the map, so it is not built again on the next call, but callers
    // see null and draw nothing.
    return shape.gpu->IsEmpty() ? nullptr : shape.gpu.get();
}

glm::mat4 FrameCollector::BoneWorldMatrix(const platform::Node& bone) const {
    // Bones come parents first: a bone whose parent was just placed starts from its matrix.
    const platform::Node* parent = bone.GetParent();
    // PaletteFor has already pushed this bone to lastBones but not yet its matrix to boneWorlds,
    // so the search begins one entry before the end. With three bones listed it tests indices 1
    // and 0, both of which have matrices. Going backwards finds a parent placed just before
    // quickly.
    for (std::size_t i = lastBones.size() - 1; parent != nullptr && i-- > 0;) {
        if (lastBones[i] == parent) {
            return boneWorlds[i] *
                   PoseMatrix(bone.GetLocalPosition(), bone.GetLocalRotation(), bone.GetLocalScale());
        }
    }
    // Reached for the skeleton's root or when the parent is not among the bones placed so far.
    return NodeWorldMatrix(bone);
}

float FrameCollector::PaletteFor(const platform::SkinnedMeshRenderer& renderer, const glm::mat4& nodeMatrix) {
    const std::vector<platform::NodeHandle>& bones = renderer.GetBones();
    const std::vector<glm::mat4>& inverseBinds = renderer.GetInverseBindMatrices();
    // A bone needs both a node and an inverse bind matrix, so surplus entries in the longer list
    // are ignored.
    const std::size_t count = std::min(bones.size(), inverseBinds.size());
    // The body and the joints of a figure hang on one skeleton: their matrices are shared.
    const bool same =
        lastPaletteFirst >= 0.0F && lastBones.size() == count && nodeMatrix == lastNodeMatrix &&
        (lastInverseBinds == &inverseBinds ||
         (lastInverseBinds != nullptr && lastInverseBinds->size() == inverseBinds.size() &&
          std::equal(inverseBinds.begin(), inverseBinds.end(), lastInverseBinds->begin()))) &&
        std::equal(lastBones.begin(), lastBones.end(), bones.begin(),
                   [](const platform::Node* a, const platform::NodeHandle& b) { return a == b.Get(); });
    // Sharing needs the same node matrix, equal inverse binds and the same bones in the same
    // order. Inverse binds are compared by address first, then by value, so separate but equal
    // lists also share.
    if (same) {
        return lastPaletteFirst;
    }
    std::vector<glm::vec4>& palette = frame->palette;
    // Room is asked for one node matrix plus the bones at three rows each, so 20 bones need 63
    // rows. This must come before the start row is read, because it may move the end of the
    // palette.
    BonePalette::KeepInOneChunk(palette, 3 * (count + 1), chunkRows);
    // The row number travels to the shader as a float in SkinInstance; floats hold whole numbers
    // exactly up to 16,777,216.
    const auto first = static_cast<float>(palette.size());
    AppendRows(palette, nodeMatrix);
    lastBones.clear();
    boneWorlds.clear();
    // The pose is used only if it covers exactly this renderer's bones. That makes its matrices
    // match the inverse binds index by index and keeps count within the poses. Otherwise the bone
    // nodes are read.
    if (const platform::SkeletonPose* pose = renderer.GetSkeletonPose();
        pose != nullptr && pose->GetPoseBones() == bones && pose->GetPoses().size() == bones.size()) {
        for (std::size_t i = 0; i < count; ++i) {
            // Recorded although the nodes' transforms are not read, because the next renderer's
            // sharing test compares these bones.
            lastBones.push_back(bones[i].Get());
        }
        AppendPosedBones(*pose, inverseBinds, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const platform::Node* bone = bones[i].Get();
            lastBones.push_back(bone);
            // A missing bone still takes its place in both lists and three zero rows in the
            // palette, so the indices of later bones do not shift.
            boneWorlds.push_back(bone != nullptr ? BoneWorldMatrix(*bone) : glm::mat4(0.0F));
            AppendRows(palette, bone != nullptr ? boneWorlds.back() * inverseBinds[i] : glm::mat4(0.0F));
        }
    }
    lastInverseBinds = &inverseBinds;
    lastNodeMatrix = nodeMatrix;
    lastPaletteFirst = first;
    return first;
}

void FrameCollector::AppendPosedBones(const platform::SkeletonPose& pose,
                                      const std::vector<glm::mat4>& inverseBinds, std::size_t count) {
    // Each bone from its parent's matrix, as its node's world matrix is made, without a walk up the
    // nodes per bone; the bone nodes are not read.
    const std::span<const platform::BonePose> poses = pose.GetPoses();
    const std::span<const int> parents = pose.GetPoseParents();
    const std::span<const Vec3> scales = pose.GetPoseScales();
    const glm::mat4 root = NodeWorldMatrix(pose.GetPoseRoot());
    boneMatrices.resize(poses.size());
    // Parents must come before their children, since a parent's matrix is read from the entries
    // already computed. A negative parent index hangs the bone on the pose root. All poses are
    // computed, even those beyond count, and only the first count go into the palette.
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const int parent = parents[i];
        boneMatrices[i] = (parent >= 0 ? boneMatrices[static_cast<std::size_t>(parent)] : root) *
                          PoseMatrix(poses[i].position, poses[i].rotation, scales[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        AppendRows(frame->palette, boneMatrices[i] * inverseBinds[i]);
    }
}

void FrameCollector::AddSkinned(const std::shared_ptr<platform::Component>& owner,
                                const platform::SkinnedMeshRenderer& renderer, const Material& material) {
    const auto gone = [](const platform::NodeHandle& bone) { return bone.Get() == nullptr; };
    if (std::any_of(renderer.GetBones().begin(), renderer.GetBones().end(), gone)) {
        // Rare: the shader has no way to leave a bone out, the CPU does.
        if (renderer.GetSharedMesh() != nullptr && !renderer.GetSharedMesh()->Empty()) {
            // The baked figure is an ordinary mesh by now, so it goes through AddMesh and is
            // batched or blended as such.
            renderer.BakeMesh(bakedMesh, false);
            AddMesh(meshes.Stream(owner, bakedMesh), NodeWorldMatrix(renderer.GetNode()), material);
        }
        return;
    }
    const SkinnedGpuMesh* shape = ShapeFor(renderer);
    const glm::mat4 nodeMatrix = NodeWorldMatrix(renderer.GetNode());
    // Tested before PaletteFor runs, so a figure that is not drawn adds no palette rows.
    if (shape == nullptr || !IsDrawable(nodeMatrix)) {
        return;
    }
    const std::size_t boneCount =
        std::min(renderer.GetBones().size(), renderer.GetInverseBindMatrices().size());
    // The second vector tells the shader where the figure's rows start and how many bones follow
    // the node matrix.
    const SkinInstance instance{
        ToGlm(DrawnColor(material)),
        {PaletteFor(renderer, nodeMatrix), static_cast<float>(boneCount), 0.0F, 0.0F}};
    // A pose reaches a little beyond the rest shape: the sphere a view leaves out is wider.
    const Vec3 centre = TransformPoint(nodeMatrix, shape->GetCentre());
    // The column lengths are the scales along the three axes, and the largest keeps the sphere
    // wide enough under uneven scaling. With scales 1, 2 and 1 and a rest radius of 0.9, the
    // radius is 1.5 × 2 × 0.9 = 2.7.
    const float scale =
        std::max({glm::length(glm::vec3(nodeMatrix[0])), glm::length(glm::vec3(nodeMatrix[1])),
                  glm::length(glm::vec3(nodeMatrix[2]))});
    const float radius = POSE_REACH * scale * shape->GetRadius();
    if (IsTransparent(material)) {
        frame->blended.push_back({BlendedItem::Kind::skin, shape, material.lit, background,
                                  frame->blendedSkins.size(), centre, DrawnColor(material), radius});
        frame->blendedSkins.push_back(instance);
        return;
    }
    const BatchKey key{shape, material.lit, false};
    auto [it, added] = skinIndex.try_emplace(key, frame->skinBatches.size());
    if (added) {
        frame->skinBatches.push_back({shape, material.lit, {}, {}});
    }
    SkinBatch& batch = frame->skinBatches[it->second];
    batch.instances.push_back(instance);
    batch.bounds.emplace_back(centre.x, centre.y, centre.z, radius);
}

void FrameCollector::AddCopies(const std::shared_ptr<platform::Component>& owner,
                               const platform::InstancedMeshRenderer& renderer, const GpuMesh& mesh,
                               const Material& material) {
    if (mesh.IsEmpty()) {
        return;
    }
    const Rgba color = DrawnColor(material);
    const bool transparent = IsTransparent(material);
    // The colour is handed to the pool when it is made, so it is part of the match, compared
    // exactly. A linear search does, with no hash of a colour needed.
    auto pool = std::find_if(pools.begin(), pools.end(), [&](const Pool& p) {
        return p.mesh == &mesh && p.lit == material.lit && p.transparent == transparent &&
               p.color.r == color.r && p.color.g == color.g && p.color.b == color.b && p.color.a == color.a;
    });
    if (pool == pools.end()) {
        pools.push_back(
            {&mesh, color, material.lit, transparent, std::make_unique<InstancePool>(mesh, ToGlm(color))});
        pool = std::prev(pools.end());
    }
    pool->copies->Update(owner, renderer, frameNumber);
}

void FrameCollector::AddTrail(const std::shared_ptr<platform::Component>& owner,
                              const platform::TrailRenderer& trail, const Material& material) {
    const Rgba color = DrawnColor(material);
    const bool transparent = IsTransparent(material);
    // Unlike instance pools, trails are matched without the lit flag, and go into the frame as
    // unlit.
    auto pool = std::find_if(trailPools.begin(), trailPools.end(), [&](const Trails& p) {
        return p.transparent == transparent && p.color.r == color.r && p.color.g == color.g &&
               p.color.b == color.b && p.color.a == color.a;
    });
    if (pool == trailPools.end()) {
        trailPools.push_back({color, transparent, std::make_unique<TrailPool>()});
        pool = std::prev(trailPools.end());
    }
    pool->ribbons->Update(owner, trail, frameNumber);
}

void FrameCollector::EndPools() {
    for (Trails& pool : trailPools) {
        pool.ribbons->EndFrame(frameNumber);
        if (pool.ribbons->IsEmpty()) {
            continue;
        }
        if (pool.transparent) {
            // The item points at the ribbons themselves, so its index is an unused 0. The pointer
            // stays valid if the vector of pools grows, because each pool is held by a unique_ptr.
            frame->blended.push_back({BlendedItem::Kind::trails, pool.ribbons.get(), false, false, 0,
                                      pool.ribbons->GetCentre(), pool.color});
        } else {
            frame->opaqueTrails.push_back({pool.ribbons.get(), ToGlm(pool.color)});
        }
    }
    for (Pool& pool : pools) {
        pool.copies->EndFrame(frameNumber);
        if (pool.copies->IsEmpty()) {
            continue;
        }
        if (pool.transparent) {
            frame->blended.push_back({BlendedItem::Kind::pool, pool.copies.get(), pool.lit, false, 0,
                                      pool.copies->GetCentre(), pool.color});
        } else {
            frame->opaquePools.push_back({pool.copies.get(), pool.lit});
        }
    }
}

void FrameCollector::AddStrip(std::size_t first, float width, const Material& material) {
    const Strip strip{first, frame->stripPoints.size() - first, width, DrawnColor(material)};
    // A line needs two points. The points of a shorter strip stay in the shared array but no strip
    // refers to them.
    if (strip.count < 2) {
        return;
    }
    if (IsTransparent(material)) {
        frame->blended.push_back({BlendedItem::Kind::strip, nullptr, false, background,
                                  frame->blendedStrips.size(), Centre(frame->stripPoints, first, strip.count),
                                  strip.color});
        frame->blendedStrips.push_back(strip);
    } else {
        frame->opaqueStrips.push_back(strip);
    }
}

ImDrawList& FrameCollector::NextWidgetList() {
    const std::size_t index = frame->widgetDraws.size();
    // The index counts draws, not lists. A widget that paints nothing adds no draw, so the next
    // widget gets the same list again, and the reset below removes what was left in it.
    if (index == frame->widgetLists.size()) {
        frame->widgetLists.push_back(std::make_unique<ImDrawList>(ui.GetSharedData()));
    }
    ImDrawList& list = *frame->widgetLists[index];
    list._ResetForNewFrame();
    // The reset empties the clip and texture stacks, so both must be pushed again. ImGui text
    // needs the atlas texture of its font to be the current one.
    list.PushClipRectFullScreen();
    list.PushTextureID(ui.GetWorldFont()->ContainerAtlas->TexID);
    return list;
}

void FrameCollector::PaintWidgets() {
    hovered.clear();
    for (const platform::WidgetPointer* pointer : pointers) {
        if (const platform::Widget* widget = pointer->GetHovered()) {
            hovered.push_back(widget);
        }
    }
    for (const PendingWidget& pending : pendingWidgets) {
        ImDrawList& list = NextWidgetList();
        // Hovering is decided by address, so several pointers on one widget give the same result
        // as one.
        const bool isHovered = std::find(hovered.begin(), hovered.end(), pending.widget) != hovered.end();
        if (widgets.Paint(*pending.widget, list, isHovered)) {
            const platform::Vec2 centre = platform::WidgetRect::Of(*pending.widget).centre;
            // Moves the origin to the middle of the widget's rectangle and turns y over: a list
            // point (10, 5) lands at (centre.x + 10, centre.y - 5) in the node's space.
            const glm::mat4 model = glm::scale(
                glm::translate(NodeWorldMatrix(*pending.node), glm::vec3(centre.x, centre.y, 0.0F)),
                glm::vec3(1.0F, -1.0F, 1.0F));  // ImGui's y runs down
            // The number of draws before the push is also the index of the list just painted, as
            // NextWidgetList chose it.
            frame->widgetDraws.push_back({frame->widgetDraws.size(), model, pending.widget->onTop});
        }
    }
}

void FrameCollector::EndFrame() {
    for (auto it = skinnedShapes.begin(); it != skinnedShapes.end();) {
        // Erasing returns the next entry, which keeps the loop valid. The uploaded shape goes with
        // its entry, so a collected frame that still points at it must not be drawn afterwards.
        it = it->second.mesh.expired() ? skinnedShapes.erase(it) : std::next(it);
    }
    meshes.EndFrame();
}

}  // namespace gfx
