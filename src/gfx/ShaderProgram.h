#pragma once

#include <string_view>

#include <epoxy/gl.h>

namespace gfx {

/// A linked GLSL program of one vertex and one fragment shader. The sources start after the version
/// line, which is chosen for the context (GLSL 3.30 core or GLSL ES 3.00). Fragment shaders pass their
/// result through `vec4 OutputColor(vec4)`: the colours as written (sRGB, as the desktop shows them), or
/// turned linear with `linearOutput` for a framebuffer that encodes to sRGB on write.
class ShaderProgram {
public:
    /// Compiles and links in the current context; throws std::runtime_error with the compiler's log
    /// and `name` on failure.
    ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                  bool gles, bool linearOutput = false);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Use() const { glUseProgram(program); }
    /// Location of a uniform, -1 when the program has none of that name.
    [[nodiscard]] GLint Uniform(const char* uniformName) const {
        return glGetUniformLocation(program, uniformName);
    }

    /// Reads the uniform block `blockName` from uniform buffer binding point `binding`.
    void BindUniformBlock(const char* blockName, GLuint binding) const {
        if (const GLuint index = glGetUniformBlockIndex(program, blockName); index != GL_INVALID_INDEX) {
            glUniformBlockBinding(program, index, binding);
        }
    }

private:
    GLuint program = 0;
};

}  // namespace gfx
