#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "gfx/RenderView.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {
class Scene;
}

namespace gfx {

class InstancePool;
class RenderTarget;

/// Draws a scene into a render target, reading it only. A frame is collected once (Collect: the scene
/// walked, copies batched per mesh, figures skinned on the GPU from their bone matrices) and then
/// drawn into each view (DrawView), in passes:
///  1. clear to the background colour;
///  2. opaque meshes, one instanced draw per mesh (skinned figures per rest shape), lit by one
///     directional light and an ambient term unless their material is unlit, then opaque lines and
///     trails;
///  3. UI widgets as quads in their nodes' planes, in hierarchy order, later ones on top, hidden by
///     opaque meshes in front of them except those on background layers;
///  4. transparent meshes, lines and trails, farthest first, blended; things of one colour are drawn
///     together (their order does not change the picture); instanced copies of a round sphere are
///     drawn as squares facing the eye, each pixel shaded where its ray meets the sphere;
///  5. particle effects as additive camera-facing discs;
///  6. widgets drawn on top.
/// Only components that are enabled on active nodes whose layer is in `layerMask` are drawn; a
/// renderer without a material is drawn plain white. Lines and trails are unlit camera-facing ribbons.
class SceneRenderer {
public:
    platform::Rgba clearColor{0.55F, 0.63F, 0.72F, 1.0F};  ///< Background colour.
    platform::Vec3 lightDirection{0.35F, -1.0F, 0.45F};  ///< Direction the light travels, world; any length.
    platform::Rgba lightColor{0.72F, 0.71F, 0.68F, 1.0F};    ///< Light on a face turned straight at it.
    platform::Rgba ambientColor{0.38F, 0.40F, 0.44F, 1.0F};  ///< Light on every face.
    std::uint32_t layerMask = 0xFFFFFFFFU;                   ///< Layers drawn.
    /// Layers drawn as the background, as passthrough video would be: UI widgets are never hidden by them.
    std::uint32_t backgroundLayerMask = 0;
    float minLinePixels =
        1.5F;  ///< Lines and trails are never drawn thinner than this, pixels. [Limit: >= 0]

    /// Makes the GPU resources in `target`'s context; draws only into that target, which must outlive
    /// the renderer. Throws std::runtime_error when the shaders cannot be built.
    explicit SceneRenderer(RenderTarget& target);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws the scene from its main camera; without one, from the default RenderView (logged once).
    void Render(const platform::Scene& scene);
    /// Draws the scene from `view`: Collect, then DrawView.
    void Render(const platform::Scene& scene, const RenderView& view);
    /// Collects what the scene shows on `viewLayerMask`'s layers (and `layerMask`'s) for the views
    /// drawn next.
    void Collect(const platform::Scene& scene, std::uint32_t viewLayerMask = 0xFFFFFFFFU);
    /// Draws the last collected frame from `view` into this renderer's target.
    void DrawView(const RenderView& view);
    /// Draws the last collected frame from `view` into `other`, which shares this renderer's GL
    /// context (another eye of a headset); the renderer's GPU resources serve both.
    void DrawView(const RenderView& view, RenderTarget& other);
    /// Runs one ImGui frame in which `build` makes ImGui calls and draws it over the picture;
    /// `seconds` is the time since the last overlay frame.
    void DrawOverlay(const std::function<void()>& build, float seconds = 1.0F / 60.0F);
    /// The same over the picture in `other`, which shares this renderer's GL context.
    void DrawOverlay(const std::function<void()>& build, float seconds, RenderTarget& other);

    /// Where a world point appears in the last picture, pixels from the top left; nothing behind the eye.
    [[nodiscard]] std::optional<platform::Vec2> WorldToPixel(const platform::Vec3& world) const;

private:
    struct Resources;
    struct ViewSetup;

    void PrepareView(RenderTarget& into, const RenderView& view, ViewSetup& setup);  // pass 1
    void PrepareBlended(const ViewSetup& setup);
    void DrawOpaque(const ViewSetup& setup);   // pass 2
    void DrawWidgets(const ViewSetup& setup);  // pass 3
    void DrawBlended(const ViewSetup& setup);  // pass 4
    void DrawSphereCopies(const ViewSetup& setup, const InstancePool& pool, bool lit);
    void DrawParticles(const ViewSetup& setup);     // pass 5
    void DrawWidgetsOnTop(const ViewSetup& setup);  // pass 6
    void LayDepth(const ViewSetup& setup, bool ofBackground);

    RenderTarget& target;
    std::unique_ptr<Resources> resources;
    glm::mat4 lastViewProjection{1.0F};
    bool missingCameraLogged = false;
};

}  // namespace gfx
