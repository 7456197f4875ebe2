/*
 * Draws ImGui vertex lists with one shader program, one pair of stream buffers and one font
 * texture. The constructor builds the atlas, uploads it, fills the shared data for lists made
 * outside an ImGui frame and creates a separate ImGui context for overlays. Draw and DrawOverlay
 * both set the program and its uniforms and then pass their lists to DrawCommands, which uploads
 * and draws them. DrawOverlay swaps the current ImGui context for its own while it runs, then puts
 * the caller's back if there was one.
 */
#include "gfx/UiPainter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace gfx {
namespace {

constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uAlphaCutoff;
out vec4 fragColor;
void main() {
    // A little sharper than the mipmap level chosen, so that small text keeps its strokes.
    vec4 color = vColor * texture(uTexture, vUv, -0.5);
    if (color.a < uAlphaCutoff) {
        discard;
    }
    fragColor = OutputColor(color);
}
)";

/// Basic Latin and Latin-1 (with the multiplication sign), general punctuation (dashes, quotes,
/// ellipsis) and the four arrows.
constexpr std::array<ImWchar, 7> GLYPH_RANGES{0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0};

// Tried in order until one loads, so Liberation Sans comes before ImGui's built-in font.
constexpr std::array<const char*, 3> FONT_FILES{
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

ImFont* AddFont(ImFontAtlas& atlas, float pixels) {
    for (const char* file : FONT_FILES) {
        std::error_code error;
        // The error_code form returns false instead of throwing, and the check keeps ImGui from
        // asserting on a file that is not there.
        if (std::filesystem::is_regular_file(file, error)) {
            ImFontConfig config;
            config.OversampleH = 2;
            config.OversampleV = 2;
            // The atlas keeps the pointer to the glyph ranges until it is built, so the table must
            // have static storage.
            if (ImFont* font = atlas.AddFontFromFileTTF(file, pixels, &config, GLYPH_RANGES.data());
                font != nullptr) {
                return font;
            }
        }
    }
    ImFontConfig config;
    config.SizePixels = pixels;
    return atlas.AddFontDefault(&config);
}

}  // namespace

UiPainter::UiPainter(bool gles, bool linearOutput)
    : atlas(std::make_unique<ImFontAtlas>()),
      program("ui", VERTEX_SHADER, FRAGMENT_SHADER, gles, linearOutput) {
    transformLocation = program.Uniform("uTransform");
    alphaCutoffLocation = program.Uniform("uAlphaCutoff");
    textureLocation = program.Uniform("uTexture");

    // Glyphs get room around them so that mipmapped text does not bleed.
    atlas->TexGlyphPadding = 2;
    overlayFont = AddFont(*atlas, OVERLAY_FONT_PIXELS);
    worldFont = AddFont(*atlas, WORLD_FONT_PIXELS);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Builds the atlas, so the padding and both fonts must be set before it; the white pixel and
    // line coordinates read below exist only after it.
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);

    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The GL name travels as the texture id in the draw commands, and DrawCommands casts it back.
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture)));

    // Lists made outside an ImGui frame have no context to fill this in, so it is done by hand;
    // the font and the coordinates must belong to the atlas held in fontTexture.
    worldShared.TexUvWhitePixel = atlas->TexUvWhitePixel;
    worldShared.TexUvLines = atlas->TexUvLines;
    worldShared.Font = worldFont;
    worldShared.FontSize = worldFont->FontSize;
    worldShared.CurveTessellationTol = 1.25F;
    worldShared.SetCircleTessellationMaxError(0.3F);
    // ImGui leaves out text beyond the clip rectangle, so this one is wide enough for any
    // practical panel coordinates.
    constexpr float FAR = 1.0e7F;
    worldShared.ClipRectFullscreen = ImVec4(-FAR, -FAR, FAR, FAR);
    worldShared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                               ImDrawListFlags_AntiAliasedFill;

    ImGuiContext* previous = ImGui::GetCurrentContext();
    // Given an atlas, the context shares it without owning it.
    overlayContext = ImGui::CreateContext(atlas.get());
    ImGui::SetCurrentContext(overlayContext);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no settings file
    io.LogFilename = nullptr;
    io.FontDefault = overlayFont;
    io.BackendRendererName = "roomevac_gfx";
    ImGui::StyleColorsDark();
    ImGui::SetCurrentContext(previous);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // This binding is stored in the vertex array, unlike GL_ARRAY_BUFFER, so DrawCommands rebinds
    // only the vertex buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(ImDrawVert));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // The context must go before the atlas it shares; members are destroyed after this body.
    ImGui::DestroyContext(overlayContext);
    // If the overlay context was current, as DrawOverlay can leave it, previous now points at a
    // destroyed context.
    if (previous != overlayContext) {
        ImGui::SetCurrentContext(previous);
    }
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &fontTexture);
}

void UiPainter::Draw(const ImDrawList& list, const glm::mat4& transform, float alphaCutoff) {
    program.Use();
    glUniformMatrix4fv(transformLocation, 1, GL_FALSE, glm::value_ptr(transform));
    glUniform1f(alphaCutoffLocation, alphaCutoff);
    // No clipping, so the height goes unused.
    DrawCommands(list, false, 0);
}

void UiPainter::DrawCommands(const ImDrawList& list, bool clip, int framebufferHeight) {
    if (list.VtxBuffer.Size == 0 || list.IdxBuffer.Size == 0) {
        return;
    }
    // Acts on the program in use, so callers must have called program.Use() first.
    glUniform1i(textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    constexpr GLenum INDEX_TYPE = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.UserCallback != nullptr || command.ElemCount == 0) {
            continue;
        }
        if (clip) {
            const ImVec4& r = command.ClipRect;
            if (r.z <= r.x || r.w <= r.y) {
                continue;
            }
            // ImGui measures y from the top, GL from the bottom: at height 600, a rectangle from y
            // 150 to 200 becomes y 400 with height 50.
            glScissor(static_cast<GLint>(r.x),
                      static_cast<GLint>(static_cast<float>(framebufferHeight) - r.w),
                      static_cast<GLsizei>(r.z - r.x), static_cast<GLsizei>(r.w - r.y));
        }
        glBindTexture(GL_TEXTURE_2D,
                      static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(command.GetTexID())));
        // IdxOffset counts indices: 300 is byte 600 with 16-bit ones. No vertex offset is added,
        // which holds because vertex offsets are enabled neither in the overlay's io nor in
        // worldShared.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), INDEX_TYPE,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(command.IdxOffset) *
                                                     sizeof(ImDrawIdx)));
    }
    glBindVertexArray(0);
}

void UiPainter::DrawOverlay(int width, int height, float seconds, const std::function<void()>& build) {
    if (width <= 0 || height <= 0) {
        return;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(overlayContext);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui wants a positive time step, so zero, negative or NaN seconds count as a 60th.
    io.DeltaTime = seconds > 0.0F ? seconds : 1.0F / 60.0F;
    ImGui::NewFrame();
    if (build) {
        build();
    }
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha adds up as coverage: 0.5 over 0.5 gives 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    program.Use();
    // ImGui's pixels: y runs down from the top left corner.
    const glm::mat4 transform = glm::ortho(0.0F, io.DisplaySize.x, io.DisplaySize.y, 0.0F, -1.0F, 1.0F);
    glUniformMatrix4fv(transformLocation, 1, GL_FALSE, glm::value_ptr(transform));
    // No alpha lies below 0, so nothing is discarded.
    glUniform1f(alphaCutoffLocation, 0.0F);
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
        DrawCommands(*data->CmdLists[i], true, height);
    }
    // Face culling stays off and blending on after return; depth testing is switched on whatever
    // it was before.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Without a previous context the overlay's stays current, unlike in the constructor, which
    // puts back null.
    ImGui::SetCurrentContext(previous != nullptr ? previous : overlayContext);
}

}  // namespace gfx
