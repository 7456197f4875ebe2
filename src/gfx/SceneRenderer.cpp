#include "gfx/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "gfx/GpuMesh.h"
#include "gfx/MeshCache.h"
#include "gfx/RenderTarget.h"
#include "gfx/ShaderProgram.h"
#include "gfx/StripBuilder.h"
#include "gfx/UiPainter.h"
#include "gfx/ViewMath.h"
#include "gfx/WidgetPainter.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetPointer.h"
#include "platform/ui/WidgetRect.h"

namespace gfx {
namespace {

using platform::Material;
using platform::Rgba;
using platform::Vec3;

constexpr const char* MESH_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

constexpr const char* MESH_FRAGMENT_SHADER = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 color = uColor.rgb;
    if (uLit != 0) {
        float len = length(vNormal);
        vec3 n = len > 1e-6 ? vNormal / len : uToLight;
        // Both sides of a face are lit as seen, so meshes of either winding look solid.
        if (!gl_FrontFacing) {
            n = -n;
        }
        color *= uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    }
    fragColor = OutputColor(vec4(color, uColor.a));
}
)";

constexpr const char* COLOR_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* COLOR_FRAGMENT_SHADER = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uDisc;
out vec4 fragColor;
void main() {
    if (uDisc != 0) {
        // A soft round spot: full at the centre, gone at the edge.
        float falloff = clamp(1.0 - length(vUv * 2.0 - 1.0), 0.0, 1.0);
        fragColor = OutputColor(vec4(vColor.rgb, vColor.a * falloff * falloff));
    } else {
        fragColor = OutputColor(vColor);
    }
}
)";

/// Depth-buffer steps between one widget and the next drawn over it in the same plane.
constexpr float WIDGET_DEPTH_STEP = 2.0F;
/// Fragments of widgets fainter than this leave the depth buffer alone (glyph edges, empty corners).
constexpr float WIDGET_ALPHA_CUTOFF = 0.02F;
const Material DEFAULT_MATERIAL{};

Vec3 TransformPoint(const glm::mat4& m, const Vec3& p) {
    const glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0F);
    return {r.x, r.y, r.z};
}

/// Distance used to sort blended things; never not-a-number, so sorting stays well defined.
float SortDistance(const Vec3& eye, const Vec3& centre) {
    const float d = Vec3::Distance(eye, centre);
    return std::isfinite(d) ? d : 0.0F;
}

bool IsTransparent(const Material& material) {
    return material.kind == Material::Kind::transparent;
}

/// The colour drawn: opaque materials ignore their alpha.
Rgba DrawnColor(const Material& material) {
    return IsTransparent(material) ? material.color : material.color.WithAlpha(1.0F);
}

float SrgbToLinear(float c) {
    const float s = std::clamp(c, 0.0F, 1.0F);
    return s <= 0.04045F ? s / 12.92F : std::pow((s + 0.055F) / 1.055F, 2.4F);
}

Rgba SrgbToLinear(const Rgba& c) {
    return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
}

Vec3 Centre(const std::vector<Vec3>& points) {
    Vec3 sum;
    for (const Vec3& p : points) {
        sum += p;
    }
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

}  // namespace

struct SceneRenderer::Resources {
    struct MeshDraw {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::mat3 normalMatrix;
        Rgba color;
        bool lit;
        bool background;  // on a background layer: never hides a widget
    };
    struct StripDraw {
        std::size_t first;
        std::size_t count;
    };
    struct BlendedDraw {
        bool isMesh;
        std::size_t index;  // into blendedMeshes or blendedStrips
        float distance;
    };
    struct WidgetDraw {
        std::size_t list;  // into widgetLists
        glm::mat4 model;
        bool onTop;
    };

    ShaderProgram meshProgram;
    ShaderProgram colorProgram;
    UiPainter ui;
    WidgetPainter widgets;
    MeshCache meshes;
    GLuint colorVertexArray = 0;
    GLuint colorVertexBuffer = 0;

    // This frame's draws.
    std::vector<MeshDraw> opaqueMeshes;
    std::vector<MeshDraw> blendedMeshes;
    std::vector<StripDraw> blendedStrips;
    std::vector<BlendedDraw> blended;
    std::vector<ColorVertex> opaqueStripVertices;
    std::vector<ColorVertex> blendedStripVertices;
    std::vector<ColorVertex> particleVertices;
    std::vector<WidgetDraw> widgetDraws;
    std::vector<std::unique_ptr<ImDrawList>> widgetLists;  // pool, reused from frame to frame
    platform::Mesh bakedMesh;

    Resources(bool gles, bool linearOutput)
        : meshProgram("mesh", MESH_VERTEX_SHADER, MESH_FRAGMENT_SHADER, gles, linearOutput),
          colorProgram("color", COLOR_VERTEX_SHADER, COLOR_FRAGMENT_SHADER, gles, linearOutput),
          ui(gles, linearOutput),
          widgets(ui.GetWorldFont()) {
        glGenVertexArrays(1, &colorVertexArray);
        glGenBuffers(1, &colorVertexBuffer);
        glBindVertexArray(colorVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, colorVertexBuffer);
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
        glDeleteBuffers(1, &colorVertexBuffer);
        glDeleteVertexArrays(1, &colorVertexArray);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    void ClearFrame() {
        opaqueMeshes.clear();
        blendedMeshes.clear();
        blendedStrips.clear();
        blended.clear();
        opaqueStripVertices.clear();
        blendedStripVertices.clear();
        particleVertices.clear();
        widgetDraws.clear();
    }

    ImDrawList& NextWidgetList() {
        const std::size_t index = widgetDraws.size();
        if (index == widgetLists.size()) {
            widgetLists.push_back(std::make_unique<ImDrawList>(ui.GetSharedData()));
        }
        ImDrawList& list = *widgetLists[index];
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ui.GetWorldFont()->ContainerAtlas->TexID);
        return list;
    }

    void DrawColorVertices(const std::vector<ColorVertex>& vertices, std::size_t first,
                           std::size_t count) const {
        if (count == 0) {
            return;
        }
        glBindVertexArray(colorVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, colorVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(ColorVertex)),
                     vertices.data() + first, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        glBindVertexArray(0);
    }
};

SceneRenderer::SceneRenderer(RenderTarget& renderTarget) : target(renderTarget) {
    target.MakeCurrent();
    resources = std::make_unique<Resources>(target.IsGles(), target.EncodesSrgb());
}

SceneRenderer::~SceneRenderer() {
    target.MakeCurrent();
    resources.reset();
}

void SceneRenderer::Render(const platform::Scene& scene) {
    if (const platform::Camera* camera = platform::Camera::GetMain(scene); camera != nullptr) {
        Render(scene, RenderView::FromCamera(*camera));
        return;
    }
    if (!missingCameraLogged) {
        platform::Log::Warning("SceneRenderer: the scene has no main camera; drawing from the default view");
        missingCameraLogged = true;
    }
    Render(scene, RenderView{});
}

std::optional<platform::Vec2> SceneRenderer::WorldToPixel(const Vec3& world) const {
    return gfx::WorldToPixel(lastViewProjection, world, target.GetWidth(), target.GetHeight());
}

void SceneRenderer::DrawOverlay(const std::function<void()>& build, float seconds) {
    target.MakeCurrent();
    target.BindForDrawing();
    resources->ui.DrawOverlay(target.GetWidth(), target.GetHeight(), seconds, build);
}

void SceneRenderer::Render(const platform::Scene& scene, const RenderView& view) {
    Resources& r = *resources;
    target.MakeCurrent();
    target.BindForDrawing();
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const glm::mat4 viewMatrix = ViewMatrix(view);
    const glm::mat4 viewProjection = ProjectionMatrix(view, aspect) * viewMatrix;
    lastView = view;
    lastViewProjection = viewProjection;
    const Vec3 eye = view.position;
    const Vec3 eyeRight = view.rotation * Vec3::Right();
    const Vec3 eyeUp = view.rotation * Vec3::Up();
    const float fov = std::isfinite(view.fieldOfView) ? std::clamp(view.fieldOfView, 1.0F, 179.0F) : 60.0F;
    // World width of one pixel per metre of distance, for the thinnest line.
    const float pixelPerMetre =
        2.0F * std::tan(glm::radians(fov) * 0.5F) / static_cast<float>(std::max(height, 1));
    const float minWidthPerMetre = std::max(minLinePixels, 0.0F) * pixelPerMetre;

    // Collect what this frame draws.
    r.ClearFrame();
    std::vector<const platform::Widget*> hovered;
    for (const platform::WidgetPointer* pointer : scene.FindComponents<platform::WidgetPointer>()) {
        if (const platform::Widget* widget = pointer->GetHovered()) {
            hovered.push_back(widget);
        }
    }
    bool background = false;  // the node being visited is on a background layer
    const auto addMesh = [&](const GpuMesh& mesh, const glm::mat4& model, const Material& material) {
        const glm::mat3 linear(model);
        const float determinant = glm::determinant(linear);
        if (mesh.IsEmpty() || !std::isfinite(determinant) || std::abs(determinant) < 1e-12F) {
            return;  // flattened to nothing (zero scale) or broken
        }
        const bool faded = background && view.backgroundOpacity < 1.0F;
        Rgba color = DrawnColor(material);
        if (faded) {
            color.a *= std::clamp(view.backgroundOpacity, 0.0F, 1.0F);
        }
        Resources::MeshDraw draw{&mesh, model,        glm::transpose(glm::inverse(linear)),
                                 color, material.lit, background};
        if (IsTransparent(material) || faded) {
            const float distance = SortDistance(eye, TransformPoint(model, mesh.GetCentre()));
            r.blended.push_back({true, r.blendedMeshes.size(), distance});
            r.blendedMeshes.push_back(draw);
        } else {
            r.opaqueMeshes.push_back(draw);
        }
    };
    const auto addStrip = [&](const std::vector<Vec3>& points, float stripWidth, const Material& material) {
        if (IsTransparent(material)) {
            const std::size_t first = r.blendedStripVertices.size();
            StripBuilder::AppendPolyline(r.blendedStripVertices, points, stripWidth, eye, minWidthPerMetre,
                                         DrawnColor(material));
            const std::size_t count = r.blendedStripVertices.size() - first;
            if (count > 0) {
                r.blended.push_back({false, r.blendedStrips.size(), SortDistance(eye, Centre(points))});
                r.blendedStrips.push_back({first, count});
            }
        } else {
            StripBuilder::AppendPolyline(r.opaqueStripVertices, points, stripWidth, eye, minWidthPerMetre,
                                         DrawnColor(material));
        }
    };

    scene.VisitNodes(
        [&](platform::Node& node) {
            const int layer = node.GetLayer();
            if (layer < 0 || layer >= platform::Node::LAYER_COUNT ||
                (layerMask & view.layerMask & (1U << layer)) == 0) {
                return;
            }
            background = (backgroundLayerMask & (1U << layer)) != 0;
            for (const auto& component : node.GetComponents()) {
                if (component->IsDestroyed() || !component->IsEnabled()) {
                    continue;
                }
                const platform::Component* c = component.get();
                if (const auto* widget = dynamic_cast<const platform::Widget*>(c)) {
                    ImDrawList& list = r.NextWidgetList();
                    const bool isHovered = std::find(hovered.begin(), hovered.end(), widget) != hovered.end();
                    if (r.widgets.Paint(*widget, list, isHovered)) {
                        const platform::Vec2 centre = platform::WidgetRect::Of(*widget).centre;
                        const glm::mat4 model = glm::scale(
                            glm::translate(NodeWorldMatrix(node), glm::vec3(centre.x, centre.y, 0.0F)),
                            glm::vec3(1.0F, -1.0F, 1.0F));  // ImGui's y runs down
                        r.widgetDraws.push_back({r.widgetDraws.size(), model, widget->onTop});
                    }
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
                        if (const GpuMesh* mesh = r.meshes.Get(*filter); mesh != nullptr) {
                            addMesh(*mesh, NodeWorldMatrix(node), drawn);
                        }
                    }
                } else if (const auto* copies = dynamic_cast<const platform::InstancedMeshRenderer*>(c)) {
                    const auto* filter = node.GetComponent<platform::MeshFilter>();
                    const GpuMesh* mesh = filter != nullptr ? r.meshes.Get(*filter) : nullptr;
                    const Vec3 scale = copies->GetInstanceWorldScale();
                    for (std::size_t i = 0; mesh != nullptr && i < copies->GetInstanceCount(); ++i) {
                        const Vec3 at = copies->GetInstanceWorldPosition(i);
                        addMesh(*mesh,
                                glm::scale(glm::translate(glm::mat4(1.0F), glm::vec3(at.x, at.y, at.z)),
                                           glm::vec3(scale.x, scale.y, scale.z)),
                                drawn);
                    }
                } else if (const auto* skinned = dynamic_cast<const platform::SkinnedMeshRenderer*>(c)) {
                    if (skinned->GetSharedMesh() != nullptr && !skinned->GetSharedMesh()->Empty()) {
                        skinned->BakeMesh(r.bakedMesh, false);
                        addMesh(r.meshes.Stream(component, r.bakedMesh), NodeWorldMatrix(node), drawn);
                    }
                } else if (const auto* line = dynamic_cast<const platform::LineRenderer*>(c)) {
                    addStrip(line->GetPositions(), line->width, drawn);
                } else if (const auto* trail = dynamic_cast<const platform::TrailRenderer*>(c)) {
                    addStrip(trail->GetPositions(), trail->width, drawn);
                } else if (const auto* effect = dynamic_cast<const platform::ParticleEffect*>(c)) {
                    const Vec3 scale = node.GetLossyScale();
                    const float sizeScale =
                        (std::abs(scale.x) + std::abs(scale.y) + std::abs(scale.z)) / 3.0F;
                    for (const platform::ParticleEffect::Particle& particle : effect->GetParticles()) {
                        StripBuilder::AppendBillboard(
                            r.particleVertices, node.TransformPoint(particle.position),
                            particle.size * sizeScale, eyeRight, eyeUp, particle.color);
                    }
                }
            }
        },
        false);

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
    const Rgba clear = target.EncodesSrgb() ? SrgbToLinear(clearColor) : clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Meshes.
    const Vec3 toLight =
        (-lightDirection).Normalized() == Vec3::Zero() ? Vec3::Up() : (-lightDirection).Normalized();
    r.meshProgram.Use();
    glUniformMatrix4fv(r.meshProgram.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(r.meshProgram.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(r.meshProgram.Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(r.meshProgram.Uniform("uAmbient"), ambientColor.r, ambientColor.g, ambientColor.b);
    const GLint modelLocation = r.meshProgram.Uniform("uModel");
    const GLint normalLocation = r.meshProgram.Uniform("uNormalMatrix");
    const GLint colorLocation = r.meshProgram.Uniform("uColor");
    const GLint litLocation = r.meshProgram.Uniform("uLit");
    const auto drawMesh = [&](const Resources::MeshDraw& draw) {
        glUniformMatrix4fv(modelLocation, 1, GL_FALSE, glm::value_ptr(draw.model));
        glUniformMatrix3fv(normalLocation, 1, GL_FALSE, glm::value_ptr(draw.normalMatrix));
        glUniform4f(colorLocation, draw.color.r, draw.color.g, draw.color.b, draw.color.a);
        glUniform1i(litLocation, draw.lit ? 1 : 0);
        draw.mesh->Draw();
    };
    for (const Resources::MeshDraw& draw : r.opaqueMeshes) {
        drawMesh(draw);
    }

    // Opaque lines and trails.
    r.colorProgram.Use();
    glUniformMatrix4fv(r.colorProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    const GLint discLocation = r.colorProgram.Uniform("uDisc");
    glUniform1i(discLocation, 0);
    r.DrawColorVertices(r.opaqueStripVertices, 0, r.opaqueStripVertices.size());

    // The background (the room seen through the headset) never hides a widget: the depth of
    // everything else is laid again without it, and the background's is added back after the widgets.
    const bool hasBackground = backgroundLayerMask != 0 && !r.widgetDraws.empty();
    const auto layDepth = [&](bool ofBackground) {
        r.meshProgram.Use();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        for (const Resources::MeshDraw& draw : r.opaqueMeshes) {
            if (draw.background == ofBackground) {
                drawMesh(draw);
            }
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    };
    if (hasBackground) {
        glClear(GL_DEPTH_BUFFER_BIT);
        layDepth(false);
    }

    // Widgets: blended over what is behind, each a little nearer in depth than the one before so
    // that later widgets in the same plane win. The parts of one widget share its plane, so its
    // colour is drawn without writing depth and its depth is written afterwards: that hides the
    // blended things drawn later behind it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
    for (std::size_t i = 0; i < r.widgetDraws.size(); ++i) {
        const Resources::WidgetDraw& draw = r.widgetDraws[i];
        if (draw.onTop) {
            continue;
        }
        const ImDrawList& list = *r.widgetLists[draw.list];
        const glm::mat4 transform = viewProjection * draw.model;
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
        layDepth(true);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // Blended meshes, lines and trails, farthest first. A mesh's far side is drawn before its near side.
    std::stable_sort(r.blended.begin(), r.blended.end(),
                     [](const Resources::BlendedDraw& a, const Resources::BlendedDraw& b) {
                         return a.distance > b.distance;
                     });
    glDepthMask(GL_FALSE);
    for (const Resources::BlendedDraw& draw : r.blended) {
        if (draw.isMesh) {
            r.meshProgram.Use();
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            drawMesh(r.blendedMeshes[draw.index]);
            glCullFace(GL_BACK);
            drawMesh(r.blendedMeshes[draw.index]);
            glDisable(GL_CULL_FACE);
        } else {
            r.colorProgram.Use();
            glUniform1i(discLocation, 0);
            const Resources::StripDraw& strip = r.blendedStrips[draw.index];
            r.DrawColorVertices(r.blendedStripVertices, strip.first, strip.count);
        }
    }

    // Particles add light; they cover what is behind as much as they are opaque, so that the picture
    // stays premultiplied where it is composed over the real room.
    r.colorProgram.Use();
    glUniform1i(discLocation, 1);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    r.DrawColorVertices(r.particleVertices, 0, r.particleVertices.size());

    // Widgets on top: over the whole picture, in their order.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    for (const Resources::WidgetDraw& draw : r.widgetDraws) {
        if (draw.onTop) {
            r.ui.Draw(*r.widgetLists[draw.list], viewProjection * draw.model, WIDGET_ALPHA_CUTOFF);
        }
    }
    glEnable(GL_DEPTH_TEST);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    r.meshes.EndFrame();
}

}  // namespace gfx
