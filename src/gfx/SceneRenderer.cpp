#include "gfx/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gfx/BonePalette.h"
#include "gfx/CollectedFrame.h"
#include "gfx/FrameCollector.h"
#include "gfx/GpuMesh.h"
#include "gfx/InstanceAttributes.h"
#include "gfx/InstancePool.h"
#include "gfx/MeshCache.h"
#include "gfx/RenderTarget.h"
#include "gfx/SceneShaders.h"
#include "gfx/ShaderProgram.h"
#include "gfx/SkinnedGpuMesh.h"
#include "gfx/StreamBuffer.h"
#include "gfx/StripBuilder.h"
#include "gfx/TrailPool.h"
#include "gfx/UiPainter.h"
#include "gfx/ViewMath.h"
#include "gfx/WidgetPainter.h"
#include "platform/render/Camera.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"

namespace gfx {
namespace {

using platform::Rgba;
using platform::Vec3;

/// Depth-buffer steps between one widget and the next drawn over it in the same plane.
constexpr float WIDGET_DEPTH_STEP = 2.0F;
/// Fragments of widgets fainter than this leave the depth buffer alone (glyph edges, empty corners).
constexpr float WIDGET_ALPHA_CUTOFF = 0.02F;
constexpr GLuint PALETTE_BINDING = 0;

/// Distance used to sort blended things; never not-a-number, so sorting stays well defined.
float SortDistance(const Vec3& eye, const Vec3& centre) {
    // A distance that is not finite counts as 0, which puts the item last in the far-to-near
    // order.
    const float d = Vec3::Distance(eye, centre);
    return std::isfinite(d) ? d : 0.0F;
}

float SrgbToLinear(float c) {
    const float s = std::clamp(c, 0.0F, 1.0F);
    return s <= 0.04045F ? s / 12.92F : std::pow((s + 0.055F) / 1.055F, 2.4F);
}

Rgba SrgbToLinear(const Rgba& c) {
    return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
}

/// False when the sphere (centre, radius) lies wholly outside the view.
bool InView(const std::array<glm::vec4, 6>& planes, const glm::vec4& sphere) {
    for (const glm::vec4& plane : planes) {
        if (glm::dot(glm::vec3(plane), glm::vec3(sphere)) + plane.w < -sphere.w) {
            return false;
        }
    }
    return true;
}

/// The uniforms of a program that draws lit meshes.
struct LitProgram {
    ShaderProgram program;
    GLint viewProjection;
    GLint lit;
    GLint toLight;
    GLint lightColor;
    GLint ambient;

    LitProgram(const char* name, const std::string& vertexSource, bool gles, bool linearOutput,
               const char* fragmentSource = LIT_FRAGMENT_SHADER)
        : program(name, vertexSource, std::string(LIGHT_FUNCTION) + fragmentSource, gles, linearOutput),
          viewProjection(program.Uniform("uViewProjection")),
          lit(program.Uniform("uLit")),
          toLight(program.Uniform("uToLight")),
          lightColor(program.Uniform("uLightColor")),
          ambient(program.Uniform("uAmbient")) {}
};

}  // namespace

/// A draw of the blended pass: a run of copies of one mesh, or a range of ribbon vertices.
struct BlendedDraw {
    BlendedItem::Kind kind;
    const void* mesh;
    bool lit;
    bool fullyOpaque;  // its colour's alpha is 1
    glm::vec4 color;
    std::size_t first;
    std::size_t count;
};

/// Blended things of one colour. Drawn over one another their order does not change the picture, so
/// between two things of other colours they are drawn together.
struct BlendedClass {
    Rgba color;
    bool lit = false;
    bool alone = false;  // a faded background copy keeps a class of its own
    std::size_t members = 0;
    std::size_t lastGroup = SIZE_MAX;  // the last group that drew it, and its place there
    std::size_t rank = 0;
};

/// A blended thing as one view sees it.
struct ViewItem {
    std::size_t blendedClass;
    float distance;
    std::size_t chunk;
    std::size_t group = 0;  // things between two single ones (which order everything around them)
    std::size_t rank = 0;   // of its class within the group, farthest class first
    std::size_t order = 0;  // place in the collected frame, then in the farthest-first order
    BlendedItem item;
};

struct SceneRenderer::ViewSetup {
    RenderTarget* target = nullptr;
    std::array<glm::vec4, 6> planes{};  // of the view's frustum, facing in
    RenderView view;
    glm::mat4 viewProjection{1.0F};
    Vec3 eye;
    Vec3 eyeRight;
    Vec3 eyeUp;
    float pixelPerMetre = 0.0F;  // world width of one pixel per metre of distance
    float minWidthPerMetre = 0.0F;
    bool fadeBackground = false;
    float backgroundOpacity = 1.0F;
};

struct SceneRenderer::Resources {
    BonePalette palette;
    LitProgram meshProgram;
    LitProgram skinProgram;
    LitProgram sphereProgram;
    GLint sphereEye;
    GLint sphereRadius;
    GLint spherePixelPerMetre;
    GLint sphereFarHalf;
    GLuint sphereVertexArray = 0;  // no vertex attributes: the corners come from the vertex number
    ShaderProgram colorProgram;
    ShaderProgram trailProgram;
    GLint trailViewProjection;
    GLint trailEye;
    GLint trailHalfMinPerMetre;
    GLint trailColor;
    GLint colorViewProjection;
    GLint colorDisc;
    GLint skinRowBase;
    GLint skinSlots;
    UiPainter ui;
    WidgetPainter widgets;
    MeshCache meshes;
    FrameCollector collector;
    CollectedFrame frame;
    StreamBuffer opaqueInstances;
    StreamBuffer blendedInstances;
    StreamBuffer blendedSkins;
    StreamBuffer colorVertices;
    GLuint colorVertexArray = 0;

    // Room of one view's drawing, kept from frame to frame.
    std::vector<MeshInstance> opaqueStaging;
    std::vector<std::size_t> opaqueFirst;  // first copy of each opaque batch in opaqueStaging
    std::vector<ViewItem> viewItems;
    std::vector<BlendedClass> classes;
    std::vector<BlendedDraw> blendedDraws;
    std::vector<MeshInstance> blendedStaging;
    std::vector<SkinInstance> skinStaging;
    std::vector<ColorVertex> colorStaging;
    std::size_t opaqueStripVertices = 0;
    std::size_t particleFirst = 0;
    std::size_t blendedSkinFirst = 0;    // in skinStaging, after the opaque copies
    std::vector<std::size_t> skinShown;  // per skin batch: its copies in this view
    std::size_t blendedDrawnFirst = 0;   // in blendedStaging, after the collected and faded copies

    Resources(bool gles, bool linearOutput)
        : meshProgram("mesh", std::string(NORMAL_MATRIX_FUNCTION) + INSTANCED_MESH_VERTEX_SHADER, gles,
                      linearOutput),
          skinProgram("skinned mesh",
                      "#define PALETTE_ROWS " + std::to_string(palette.GetChunkRows()) + "\n" +
                          NORMAL_MATRIX_FUNCTION + SKINNED_MESH_VERTEX_SHADER,
                      gles, linearOutput),
          sphereProgram("sphere", std::string(NORMAL_MATRIX_FUNCTION) + SPHERE_VERTEX_SHADER, gles,
                        linearOutput, SPHERE_FRAGMENT_SHADER),
          sphereEye(sphereProgram.program.Uniform("uEye")),
          sphereRadius(sphereProgram.program.Uniform("uRadius")),
          spherePixelPerMetre(sphereProgram.program.Uniform("uPixelPerMetre")),
          sphereFarHalf(sphereProgram.program.Uniform("uFarHalf")),
          colorProgram("color", COLOR_VERTEX_SHADER, COLOR_FRAGMENT_SHADER, gles, linearOutput),
          trailProgram("trail", TRAIL_VERTEX_SHADER, COLOR_FRAGMENT_SHADER, gles, linearOutput),
          trailViewProjection(trailProgram.Uniform("uViewProjection")),
          trailEye(trailProgram.Uniform("uEye")),
          trailHalfMinPerMetre(trailProgram.Uniform("uHalfMinPerMetre")),
          trailColor(trailProgram.Uniform("uColor")),
          colorViewProjection(colorProgram.Uniform("uViewProjection")),
          colorDisc(colorProgram.Uniform("uDisc")),
          skinRowBase(skinProgram.program.Uniform("uRowBase")),
          skinSlots(skinProgram.program.Uniform("uSlots")),
          ui(gles, linearOutput),
          widgets(ui.GetWorldFont()),
          collector(meshes, ui, widgets, palette.GetChunkRows()) {
        skinProgram.program.BindUniformBlock("Palette", PALETTE_BINDING);
        glGenVertexArrays(1, &sphereVertexArray);
        glGenVertexArrays(1, &colorVertexArray);
        glBindVertexArray(colorVertexArray);
        colorVertices.Fill(nullptr, 0);
        constexpr auto STRIDE = static_cast<GLsizei>(sizeof(ColorVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE,
                              reinterpret_cast<const void*>(offsetof(ColorVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, STRIDE,
                              reinterpret_cast<const void*>(offsetof(ColorVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, STRIDE,
                              reinterpret_cast<const void*>(offsetof(ColorVertex, color)));
        glBindVertexArray(0);
    }

    ~Resources() {
        glDeleteVertexArrays(1, &colorVertexArray);
        glDeleteVertexArrays(1, &sphereVertexArray);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    void UseLit(const LitProgram& lit, const SceneRenderer& renderer, const glm::mat4& viewProjection) const {
        lit.program.Use();
        const Vec3 away = -renderer.lightDirection;
        const Vec3 toLight = away.Normalized() == Vec3::Zero() ? Vec3::Up() : away.Normalized();
        glUniformMatrix4fv(lit.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(lit.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(lit.lightColor, renderer.lightColor.r, renderer.lightColor.g, renderer.lightColor.b);
        glUniform3f(lit.ambient, renderer.ambientColor.r, renderer.ambientColor.g, renderer.ambientColor.b);
    }

    void DrawMeshRun(const GpuMesh& mesh, std::size_t first, std::size_t count) const {
        mesh.Bind();
        PointMeshInstances(first);
        mesh.DrawInstanced(static_cast<int>(count));
    }

    /// Draws skinned copies `first` .. `first + count` of skinStaging, one call per palette chunk.
    void DrawSkinRun(const SkinnedGpuMesh& mesh, std::size_t first, std::size_t count) const {
        mesh.Bind();
        glUniform1i(skinSlots, mesh.GetSlots());
        const std::size_t end = first + count;
        while (first < end) {
            const std::size_t chunk = palette.ChunkOf(skinStaging[first].palette.x);
            std::size_t last = first + 1;
            while (last < end && palette.ChunkOf(skinStaging[last].palette.x) == chunk) {
                ++last;
            }
            palette.BindChunk(chunk, PALETTE_BINDING);
            glUniform1i(skinRowBase, static_cast<GLint>(chunk * palette.GetChunkRows()));
            PointSkinInstances(first);
            mesh.DrawInstanced(static_cast<int>(last - first));
            first = last;
        }
    }

    void UseTrails(const glm::mat4& viewProjection, const Vec3& eye, float minWidthPerMetre) const {
        trailProgram.Use();
        glUniformMatrix4fv(trailViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(trailEye, eye.x, eye.y, eye.z);
        glUniform1f(trailHalfMinPerMetre, std::max(minWidthPerMetre, 0.0F) * 0.5F);
        glUniform1i(trailProgram.Uniform("uDisc"), 0);
    }

    void DrawColorVertices(std::size_t first, std::size_t count) const {
        if (count == 0) {
            return;
        }
        glBindVertexArray(colorVertexArray);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
        glBindVertexArray(0);
    }
};

SceneRenderer::SceneRenderer(RenderTarget& renderTarget) : target(renderTarget) {
    target.MakeCurrent();
    resources = std::make_unique<Resources>(target.IsGles(), target.EncodesSrgb());
}

SceneRenderer::~SceneRenderer() {
    // GL names are deleted in the current context, and another target may have been made current
    // since. The target must therefore outlive this renderer.
    target.MakeCurrent();
    resources.reset();
}

void SceneRenderer::Render(const platform::Scene& scene) {
    if (const platform::Camera* camera = platform::Camera::GetMain(scene); camera != nullptr) {
        Render(scene, RenderView::FromCamera(*camera));
        return;
    }
    // The flag keeps a scene without a camera from logging again on every frame.
    if (!missingCameraLogged) {
        platform::Log::Warning("SceneRenderer: the scene has no main camera; drawing from the default view");
        missingCameraLogged = true;
    }
    Render(scene, RenderView{});
}

// Uses the view of the latest Render call but the target's present size, so it answers for the
// picture just drawn.
std::optional<platform::Vec2> SceneRenderer::WorldToPixel(const Vec3& world) const {
    return gfx::WorldToPixel(lastViewProjection, world, target.GetWidth(), target.GetHeight());
}

void SceneRenderer::DrawOverlay(const std::function<void()>& build, float seconds) {
    DrawOverlay(build, seconds, target);
}

void SceneRenderer::DrawOverlay(const std::function<void()>& build, float seconds, RenderTarget& other) {
    other.MakeCurrent();
    other.BindForDrawing();
    resources->ui.DrawOverlay(other.GetWidth(), other.GetHeight(), seconds, build);
}

void SceneRenderer::Render(const platform::Scene& scene, const RenderView& view) {
    Collect(scene, view.layerMask);
    DrawView(view);
}

void SceneRenderer::Collect(const platform::Scene& scene, std::uint32_t viewLayerMask) {
    Resources& r = *resources;
    target.MakeCurrent();
    r.collector.EndFrame();
    r.collector.Collect(scene, layerMask & viewLayerMask, backgroundLayerMask, r.frame);
    // What every view shares goes up once: the bone matrices and the opaque copies.
    r.palette.Upload(r.frame.palette);
    r.opaqueStaging.clear();
    r.opaqueFirst.clear();
    for (const MeshBatch& batch : r.frame.opaqueBatches) {
        r.opaqueFirst.push_back(r.opaqueStaging.size());
        r.opaqueStaging.insert(r.opaqueStaging.end(), batch.instances.begin(), batch.instances.end());
    }
    r.opaqueInstances.Fill(r.opaqueStaging.data(), r.opaqueStaging.size() * sizeof(MeshInstance));
}

void SceneRenderer::DrawView(const RenderView& view) {
    DrawView(view, target);
}

void SceneRenderer::DrawView(const RenderView& view, RenderTarget& into) {
    ViewSetup setup;
    PrepareView(into, view, setup);
    DrawOpaque(setup);
    DrawWidgets(setup);
    DrawBlended(setup);
    DrawParticles(setup);
    DrawWidgetsOnTop(setup);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::PrepareView(RenderTarget& into, const RenderView& view, ViewSetup& setup) {
    into.MakeCurrent();
    into.BindForDrawing();
    const int height = std::max(into.GetHeight(), 1);
    const float aspect = static_cast<float>(into.GetWidth()) / static_cast<float>(height);
    setup.target = &into;
    setup.view = view;
    setup.viewProjection = ProjectionMatrix(view, aspect) * ViewMatrix(view);
    if (&into == &target) {
        lastViewProjection = setup.viewProjection;
    }
    for (int i = 0; i < 3; ++i) {
        const glm::vec4 row(setup.viewProjection[0][i], setup.viewProjection[1][i],
                            setup.viewProjection[2][i], setup.viewProjection[3][i]);
        const glm::vec4 last(setup.viewProjection[0][3], setup.viewProjection[1][3],
                             setup.viewProjection[2][3], setup.viewProjection[3][3]);
        setup.planes[2 * static_cast<std::size_t>(i)] = last + row;
        setup.planes[2 * static_cast<std::size_t>(i) + 1] = last - row;
    }
    for (glm::vec4& plane : setup.planes) {
        const float length = glm::length(glm::vec3(plane));
        plane = length > 0.0F ? plane / length : glm::vec4(0.0F, 0.0F, 0.0F, 1.0F);
    }
    setup.eye = view.position;
    setup.eyeRight = view.rotation * Vec3::Right();
    setup.eyeUp = view.rotation * Vec3::Up();
    const float fov = std::isfinite(view.fieldOfView) ? std::clamp(view.fieldOfView, 1.0F, 179.0F) : 60.0F;
    // World width of one pixel per metre of distance, for the thinnest line.
    setup.pixelPerMetre = 2.0F * std::tan(glm::radians(fov) * 0.5F) / static_cast<float>(height);
    setup.minWidthPerMetre = std::max(minLinePixels, 0.0F) * setup.pixelPerMetre;
    setup.fadeBackground = view.backgroundOpacity < 1.0F;
    setup.backgroundOpacity = std::clamp(view.backgroundOpacity, 0.0F, 1.0F);

    // Fixed state of every frame: the scene's front faces are clockwise on screen (see ViewMatrix).
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    const Rgba clear = into.EncodesSrgb() ? SrgbToLinear(clearColor) : clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // This view's ribbons and particle squares, which face its eye, go up in one buffer.
    Resources& r = *resources;
    const CollectedFrame& frame = r.frame;
    r.colorStaging.clear();
    for (const Strip& strip : frame.opaqueStrips) {
        StripBuilder::AppendPolyline(
            r.colorStaging, std::span<const Vec3>(frame.stripPoints).subspan(strip.first, strip.count),
            strip.width, setup.eye, setup.minWidthPerMetre, strip.color);
    }
    r.opaqueStripVertices = r.colorStaging.size();
    // Figures out of this view are left out: bending them is most of a crowd's drawing. The room is
    // that of every collected copy, so that a crowd walking into view takes none.
    r.skinStaging.clear();
    r.skinShown.clear();
    std::size_t skinCopies = frame.blendedSkins.size();
    for (const SkinBatch& batch : frame.skinBatches) {
        skinCopies += batch.instances.size();
    }
    r.skinStaging.reserve(skinCopies);
    for (const SkinBatch& batch : frame.skinBatches) {
        const std::size_t before = r.skinStaging.size();
        for (std::size_t i = 0; i < batch.instances.size(); ++i) {
            if (InView(setup.planes, batch.bounds[i])) {
                r.skinStaging.push_back(batch.instances[i]);
            }
        }
        r.skinShown.push_back(r.skinStaging.size() - before);
    }
    r.blendedSkinFirst = r.skinStaging.size();
    PrepareBlended(setup);
    r.particleFirst = r.colorStaging.size();
    for (const ParticleSpot& spot : frame.particles) {
        StripBuilder::AppendBillboard(r.colorStaging, spot.centre, spot.size, setup.eyeRight, setup.eyeUp,
                                      spot.color);
    }
    r.blendedInstances.Fill(r.blendedStaging.data() + r.blendedDrawnFirst,
                            (r.blendedStaging.size() - r.blendedDrawnFirst) * sizeof(MeshInstance));
    r.blendedSkins.Fill(r.skinStaging.data(), r.skinStaging.size() * sizeof(SkinInstance));
    r.colorVertices.Fill(r.colorStaging.data(), r.colorStaging.size() * sizeof(ColorVertex));
}

void SceneRenderer::LayDepth(const ViewSetup& setup, bool ofBackground) {
    Resources& r = *resources;
    r.UseLit(r.meshProgram, *this, setup.viewProjection);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    r.opaqueInstances.Bind();
    for (std::size_t b = 0; b < r.frame.opaqueBatches.size(); ++b) {
        const MeshBatch& batch = r.frame.opaqueBatches[b];
        if (batch.background == ofBackground && !(batch.background && setup.fadeBackground)) {
            r.DrawMeshRun(*batch.mesh, r.opaqueFirst[b], batch.instances.size());
        }
    }
    if (!ofBackground) {
        for (const PoolDraw& pool : r.frame.opaquePools) {
            pool.pool->Draw();
        }
        r.UseLit(r.skinProgram, *this, setup.viewProjection);
        std::size_t first = 0;
        r.blendedSkins.Bind();
        for (std::size_t b = 0; b < r.frame.skinBatches.size(); ++b) {
            r.DrawSkinRun(*r.frame.skinBatches[b].mesh, first, r.skinShown[b]);
            first += r.skinShown[b];
        }
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawOpaque(const ViewSetup& setup) {
    Resources& r = *resources;
    const CollectedFrame& frame = r.frame;
    r.UseLit(r.meshProgram, *this, setup.viewProjection);
    r.opaqueInstances.Bind();
    for (std::size_t b = 0; b < frame.opaqueBatches.size(); ++b) {
        const MeshBatch& batch = frame.opaqueBatches[b];
        if (batch.instances.empty() || (batch.background && setup.fadeBackground)) {
            continue;
        }
        glUniform1i(r.meshProgram.lit, batch.lit ? 1 : 0);
        r.DrawMeshRun(*batch.mesh, r.opaqueFirst[b], batch.instances.size());
    }
    for (const PoolDraw& pool : frame.opaquePools) {
        glUniform1i(r.meshProgram.lit, pool.lit ? 1 : 0);
        pool.pool->Draw();
    }

    // Skinned copies share one buffer with the blended ones of this view, which follow them.
    r.UseLit(r.skinProgram, *this, setup.viewProjection);
    r.blendedSkins.Bind();
    std::size_t first = 0;
    for (std::size_t b = 0; b < frame.skinBatches.size(); ++b) {
        glUniform1i(r.skinProgram.lit, frame.skinBatches[b].lit ? 1 : 0);
        r.DrawSkinRun(*frame.skinBatches[b].mesh, first, r.skinShown[b]);
        first += r.skinShown[b];
    }
    glBindVertexArray(0);

    // Opaque lines and trails.
    r.colorProgram.Use();
    glUniformMatrix4fv(r.colorViewProjection, 1, GL_FALSE, glm::value_ptr(setup.viewProjection));
    glUniform1i(r.colorDisc, 0);
    r.DrawColorVertices(0, r.opaqueStripVertices);
    if (!frame.opaqueTrails.empty()) {
        r.UseTrails(setup.viewProjection, setup.eye, setup.minWidthPerMetre);
        for (const TrailDraw& trails : frame.opaqueTrails) {
            glUniform4fv(r.trailColor, 1, glm::value_ptr(trails.color));
            trails.pool->Draw();
        }
    }
}

void SceneRenderer::DrawWidgets(const ViewSetup& setup) {
    Resources& r = *resources;
    const CollectedFrame& frame = r.frame;
    // The background (the room seen through the headset) never hides a widget: the depth of
    // everything else is laid again without it, and the background's is added back after the widgets.
    const bool hasBackground = backgroundLayerMask != 0 && !frame.widgetDraws.empty();
    if (hasBackground) {
        glClear(GL_DEPTH_BUFFER_BIT);
        LayDepth(setup, false);
    }

    // Widgets: blended over what is behind, each a little nearer in depth than the one before so
    // that later widgets in the same plane win. The parts of one widget share its plane, so its
    // colour is drawn without writing depth and its depth is written afterwards: that hides the
    // blended things drawn later behind it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
    for (std::size_t i = 0; i < frame.widgetDraws.size(); ++i) {
        const WidgetDraw& draw = frame.widgetDraws[i];
        if (draw.onTop) {
            continue;
        }
        const ImDrawList& list = *frame.widgetLists[draw.list];
        const glm::mat4 transform = setup.viewProjection * draw.model;
        glPolygonOffset(0.0F, -WIDGET_DEPTH_STEP * static_cast<float>(i + 1));
        glDepthMask(GL_FALSE);
        r.ui.Draw(list, transform, WIDGET_ALPHA_CUTOFF);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        r.ui.Draw(list, transform, WIDGET_ALPHA_CUTOFF);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (hasBackground) {
        glDisable(GL_BLEND);
        LayDepth(setup, true);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

namespace {

/// The class of `item` among `classes`, added when new; faded background copies get one each.
std::size_t ClassOf(std::vector<BlendedClass>& classes, const Rgba& color, bool lit, bool alone) {
    if (!alone) {
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const BlendedClass& c = classes[i];
            if (!c.alone && c.lit == lit && c.color.r == color.r && c.color.g == color.g &&
                c.color.b == color.b && c.color.a == color.a) {
                return i;
            }
        }
    }
    classes.push_back({color, lit, alone, 0, SIZE_MAX, 0});
    return classes.size() - 1;
}

}  // namespace

void SceneRenderer::PrepareBlended(const ViewSetup& setup) {
    Resources& r = *resources;
    const CollectedFrame& frame = r.frame;
    r.viewItems.clear();
    r.viewItems.reserve(frame.blended.size());  // room for all, seen or not (the faded add theirs)
    r.classes.clear();
    const auto addItem = [&](const BlendedItem& item, bool alone) {
        const std::size_t c = ClassOf(r.classes, item.color, item.lit, alone);
        ++r.classes[c].members;
        const std::size_t chunk = item.kind == BlendedItem::Kind::skin
                                      ? r.palette.ChunkOf(frame.blendedSkins[item.index].palette.x)
                                      : 0;
        r.viewItems.push_back(
            {c, SortDistance(setup.eye, item.centre), chunk, 0, 0, r.viewItems.size(), item});
    };
    for (BlendedItem item : frame.blended) {
        if (item.radius >= 0.0F &&
            !InView(setup.planes, glm::vec4(item.centre.x, item.centre.y, item.centre.z, item.radius))) {
            continue;
        }
        if (item.background && setup.fadeBackground && item.kind != BlendedItem::Kind::strip) {
            item.color.a *= setup.backgroundOpacity;
        }
        addItem(item, false);
    }
    // From outside the room its walls are seen through: the background's opaque copies are blended.
    std::size_t fadedIndex = frame.blendedInstances.size();
    r.blendedStaging.assign(frame.blendedInstances.begin(), frame.blendedInstances.end());
    if (setup.fadeBackground) {
        for (const MeshBatch& batch : frame.opaqueBatches) {
            if (!batch.background) {
                continue;
            }
            for (std::size_t i = 0; i < batch.instances.size(); ++i) {
                MeshInstance faded = batch.instances[i];
                faded.color.a *= setup.backgroundOpacity;
                r.blendedStaging.push_back(faded);
                const Rgba color{faded.color.r, faded.color.g, faded.color.b, faded.color.a};
                addItem({BlendedItem::Kind::mesh, batch.mesh, batch.lit, true, fadedIndex++, batch.centres[i],
                         color},
                        true);
            }
        }
    }
    r.blendedDrawnFirst = r.blendedStaging.size();
    r.blendedDraws.clear();
    if (r.viewItems.empty()) {
        return;
    }

    // Farthest first. A thing alone in its class is drawn in its place; the classes of many things
    // between two such are drawn one after the other, the one with the farthest thing first.
    // (Sorts with a full order: a stable sort would take a buffer every frame.)
    std::sort(r.viewItems.begin(), r.viewItems.end(), [](const ViewItem& a, const ViewItem& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    std::size_t group = 0;
    std::size_t ranks = 0;
    std::size_t order = 0;
    for (ViewItem& item : r.viewItems) {
        item.order = order++;
        BlendedClass& owner = r.classes[item.blendedClass];
        if (owner.alone || owner.members == 1) {
            item.group = ++group;
            ++group;
            ranks = 0;
            continue;
        }
        if (owner.lastGroup != group) {
            owner.lastGroup = group;
            owner.rank = ranks++;
        }
        item.group = group;
        item.rank = owner.rank;
    }
    std::sort(r.viewItems.begin(), r.viewItems.end(), [](const ViewItem& a, const ViewItem& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.item.kind != b.item.kind) {
            return a.item.kind < b.item.kind;
        }
        if (a.item.mesh != b.item.mesh) {
            return std::less<const void*>()(a.item.mesh, b.item.mesh);
        }
        if (a.chunk != b.chunk) {
            return a.chunk < b.chunk;  // skinned copies are drawn a palette chunk at a time
        }
        return a.order < b.order;
    });

    // One draw per run of one class, kind and mesh, its copies and ribbons gathered in drawing order.
    const std::size_t skinBase = r.blendedSkinFirst;
    const std::size_t blendedCount = r.blendedDrawnFirst;
    for (std::size_t i = 0; i < r.viewItems.size();) {
        const ViewItem& head = r.viewItems[i];
        const bool fullyOpaque = r.classes[head.blendedClass].color.a >= 1.0F;
        const Rgba& c = r.classes[head.blendedClass].color;
        BlendedDraw draw{
            head.item.kind, head.item.mesh, head.item.lit, fullyOpaque, {c.r, c.g, c.b, c.a}, 0, 0};
        std::vector<ColorVertex>* ribbons = &r.colorStaging;
        const auto staged = [&] {
            switch (head.item.kind) {
                case BlendedItem::Kind::strip:
                    return ribbons->size();
                case BlendedItem::Kind::skin:
                    return r.skinStaging.size() - skinBase;
                case BlendedItem::Kind::pool:
                case BlendedItem::Kind::trails:
                    return std::size_t{0};
                case BlendedItem::Kind::mesh:
                    break;
            }
            return r.blendedStaging.size() - blendedCount;
        };
        draw.first = staged();
        std::size_t end = i;
        for (; end < r.viewItems.size(); ++end) {
            const ViewItem& next = r.viewItems[end];
            if (next.group != head.group || next.rank != head.rank || next.item.kind != head.item.kind ||
                next.item.mesh != head.item.mesh) {
                break;
            }
            const BlendedItem& item = next.item;
            const glm::vec4 color{item.color.r, item.color.g, item.color.b, item.color.a};
            if (item.kind == BlendedItem::Kind::strip) {
                const Strip& strip = frame.blendedStrips[item.index];
                StripBuilder::AppendPolyline(
                    r.colorStaging,
                    std::span<const Vec3>(frame.stripPoints).subspan(strip.first, strip.count), strip.width,
                    setup.eye, setup.minWidthPerMetre, strip.color);
            } else if (item.kind == BlendedItem::Kind::pool || item.kind == BlendedItem::Kind::trails) {
                continue;  // kept on the GPU
            } else if (item.kind == BlendedItem::Kind::skin) {
                SkinInstance copy = frame.blendedSkins[item.index];
                copy.color = color;
                r.skinStaging.push_back(copy);
            } else {
                MeshInstance copy = r.blendedStaging[item.index];
                copy.color = color;
                r.blendedStaging.push_back(copy);
            }
        }
        draw.count = staged() - draw.first;
        r.blendedDraws.push_back(draw);
        i = end;
    }
}

void SceneRenderer::DrawBlended(const ViewSetup& setup) {
    Resources& r = *resources;
    const std::size_t skinBase = r.blendedSkinFirst;
    glDepthMask(GL_FALSE);
    for (const BlendedDraw& draw : r.blendedDraws) {
        if (draw.kind == BlendedItem::Kind::trails) {
            r.UseTrails(setup.viewProjection, setup.eye, setup.minWidthPerMetre);
            glUniform4fv(r.trailColor, 1, glm::value_ptr(draw.color));
            static_cast<const TrailPool*>(draw.mesh)->Draw();
            continue;
        }
        if (draw.kind == BlendedItem::Kind::strip) {
            r.colorProgram.Use();
            glUniformMatrix4fv(r.colorViewProjection, 1, GL_FALSE, glm::value_ptr(setup.viewProjection));
            glUniform1i(r.colorDisc, 0);
            r.DrawColorVertices(draw.first, draw.count);
            continue;
        }
        if (draw.kind == BlendedItem::Kind::pool && !draw.fullyOpaque &&
            static_cast<const InstancePool*>(draw.mesh)->GetMesh().GetSphereRadius() > 0.0F) {
            DrawSphereCopies(setup, *static_cast<const InstancePool*>(draw.mesh), draw.lit);
            continue;
        }
        const bool skin = draw.kind == BlendedItem::Kind::skin;
        const LitProgram& program = skin ? r.skinProgram : r.meshProgram;
        r.UseLit(program, *this, setup.viewProjection);
        glUniform1i(program.lit, draw.lit ? 1 : 0);
        (skin ? r.blendedSkins : r.blendedInstances).Bind();
        const auto drawRun = [&] {
            if (draw.kind == BlendedItem::Kind::pool) {
                static_cast<const InstancePool*>(draw.mesh)->Draw();
            } else if (skin) {
                r.DrawSkinRun(*static_cast<const SkinnedGpuMesh*>(draw.mesh), skinBase + draw.first,
                              draw.count);
            } else {
                r.DrawMeshRun(*static_cast<const GpuMesh*>(draw.mesh), draw.first, draw.count);
            }
        };
        if (draw.fullyOpaque) {
            // Nothing shows through: the nearest face wins, as the depth test finds it.
            glDepthMask(GL_TRUE);
            drawRun();
            glDepthMask(GL_FALSE);
        } else if (!draw.lit) {
            // One flat colour: the order of its faces does not change the picture.
            drawRun();
        } else {
            // A mesh's far side is drawn before its near side.
            glEnable(GL_CULL_FACE);
            for (const GLenum side : {GL_FRONT, GL_BACK}) {
                glCullFace(side);
                drawRun();
            }
            glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(0);
    }
}

void SceneRenderer::DrawSphereCopies(const ViewSetup& setup, const InstancePool& pool, bool lit) {
    // A few pixels a copy instead of hundreds of faces: the far half of every copy, then the near.
    Resources& r = *resources;
    r.UseLit(r.sphereProgram, *this, setup.viewProjection);
    glUniform1i(r.sphereProgram.lit, lit ? 1 : 0);
    glUniform3f(r.sphereEye, setup.eye.x, setup.eye.y, setup.eye.z);
    glUniform1f(r.sphereRadius, pool.GetMesh().GetSphereRadius());
    glUniform1f(r.spherePixelPerMetre, setup.pixelPerMetre);
    glBindVertexArray(r.sphereVertexArray);
    for (const int farHalf : {1, 0}) {
        glUniform1i(r.sphereFarHalf, farHalf);
        pool.DrawAsSpheres();
    }
    glBindVertexArray(0);
}

void SceneRenderer::DrawParticles(const ViewSetup& setup) {
    Resources& r = *resources;
    // Particles add light; they cover what is behind as much as they are opaque, so that the picture
    // stays premultiplied where it is composed over the real room.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    r.colorProgram.Use();
    glUniformMatrix4fv(r.colorViewProjection, 1, GL_FALSE, glm::value_ptr(setup.viewProjection));
    glUniform1i(r.colorDisc, 1);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    r.DrawColorVertices(r.particleFirst, r.colorStaging.size() - r.particleFirst);
}

void SceneRenderer::DrawWidgetsOnTop(const ViewSetup& setup) {
    Resources& r = *resources;
    // Widgets on top: over the whole picture, in their order.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    for (const WidgetDraw& draw : r.frame.widgetDraws) {
        if (draw.onTop) {
            r.ui.Draw(*r.frame.widgetLists[draw.list], setup.viewProjection * draw.model,
                      WIDGET_ALPHA_CUTOFF);
        }
    }
    glEnable(GL_DEPTH_TEST);
}

}  // namespace gfx
