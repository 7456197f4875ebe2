#pragma once

#include <functional>
#include <memory>

#include <imgui.h>
#include <imgui_internal.h>
#include <glm/mat4x4.hpp>

#include "gfx/ShaderProgram.h"

namespace gfx {

/// Draws Dear ImGui geometry with OpenGL: draw lists placed anywhere by a matrix (world-space
/// panels) and a screen-space ImGui frame on top of the picture (overlays). Owns the font atlas and
/// its texture and an ImGui context for the overlay. Made and used in one GL context.
class UiPainter {
public:
    /// Pixel height at which world-space text is rasterised; larger text is scaled up from it.
    static constexpr float WORLD_FONT_PIXELS = 48.0F;
    /// Pixel height of overlay text.
    static constexpr float OVERLAY_FONT_PIXELS = 15.0F;

    /// Builds the fonts (DejaVu Sans when installed, else ImGui's built-in font) in the current context.
    /// `linearOutput`: the framebuffer encodes to sRGB on write (see ShaderProgram).
    explicit UiPainter(bool gles, bool linearOutput = false);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /// Font and shared data for building world-space draw lists.
    [[nodiscard]] ImFont* GetWorldFont() const { return worldFont; }
    [[nodiscard]] const ImDrawListSharedData* GetSharedData() const { return &worldShared; }

    /// Draws the triangles of `list`, mapping its (x, y) to clip space by `transform`. Fragments
    /// fainter than `alphaCutoff` are dropped, so they leave the depth buffer alone. Uses the GL state
    /// set by the caller (depth, blending).
    void Draw(const ImDrawList& list, const glm::mat4& transform, float alphaCutoff);
    /// Runs one ImGui frame of `width` × `height` pixels in which `build` makes ImGui calls, then draws
    /// it over the bound framebuffer (no depth test, clipped to each command's rectangle).
    void DrawOverlay(int width, int height, float seconds, const std::function<void()>& build);

private:
    std::unique_ptr<ImFontAtlas> atlas;
    ImFont* worldFont = nullptr;
    ImFont* overlayFont = nullptr;
    ImDrawListSharedData worldShared;
    ImGuiContext* overlayContext = nullptr;
    ShaderProgram program;
    GLint transformLocation = -1;
    GLint alphaCutoffLocation = -1;
    GLint textureLocation = -1;
    GLuint fontTexture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;

    void DrawCommands(const ImDrawList& list, bool clip, int framebufferHeight);
};

}  // namespace gfx
