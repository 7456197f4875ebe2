/*
 * Turns a pair of GLSL sources into one linked program in the GL context current at the time. The
 * constructor compiles the vertex stage, then the fragment stage, and links them; Compile prefixes
 * what the sources leave out, the version line and, for fragment shaders, OutputColor. A failed
 * compile or link deletes the GL objects made so far and throws with the driver's log in the
 * message.
 */
#include "gfx/ShaderProgram.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace gfx {
namespace {

// GL's reported length counts the terminating zero and is 0 when there is no log. The buffer
// therefore holds at least one zero character, and the string built from it ends at the first
// zero.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return {text.data()};
}

// The scene's colours are sRGB values; a framebuffer that encodes on write wants them linear.
constexpr const char* OUTPUT_AS_WRITTEN = "vec4 OutputColor(vec4 c) { return c; }\n";
constexpr const char* OUTPUT_LINEAR = R"(vec4 OutputColor(vec4 c) {
    vec3 s = clamp(c.rgb, 0.0, 1.0);
    return vec4(mix(s / 12.92, pow((s + 0.055) / 1.055, vec3(2.4)), step(0.04045, s)), c.a);
}
)";

GLuint Compile(std::string_view name, GLenum stage, std::string_view body, bool gles, bool linearOutput) {
    // The order matters: #version has to come first, and OutputColor has to be declared before the
    // body that calls it.
    std::string source = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    if (stage == GL_FRAGMENT_SHADER) {
        source += linearOutput ? OUTPUT_LINEAR : OUTPUT_AS_WRITTEN;
    }
    source += body;
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("cannot compile the " +
                                 std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " shader of '" + std::string(name) + "': " + log);
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource, bool gles, bool linearOutput) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource, gles, false);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, gles, linearOutput);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the vertex shader is released
        // here.
        glDeleteShader(vertex);
        throw;
    }
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(program, true);
        glDeleteProgram(program);
        throw std::runtime_error("cannot link the shader program '" + std::string(name) + "': " + log);
    }
}

ShaderProgram::~ShaderProgram() {
    if (program != 0) {
        glDeleteProgram(program);
    }
}

}  // namespace gfx
