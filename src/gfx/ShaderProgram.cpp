/*
 * Turns two GLSL bodies into one linked program, or throws with the driver's log. The constructor
 * compiles the vertex stage, then the fragment stage, then links them. Each failure path deletes
 * the GL objects made so far before it throws, because the destructor does not run for an object
 * whose constructor threw.
 */
#include "gfx/ShaderProgram.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace gfx {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // At least one zeroed byte is allocated, so a reported length of 0 gives an empty string
    // instead of a read past the buffer.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return {text.data()};
}

GLuint Compile(std::string_view name, GLenum stage, std::string_view body, bool gles) {
    // GLSL wants the version line first, so a body must not bring its own. The precision line is
    // there because ES fragment shaders have no default precision for floats.
    const std::string source =
        std::string(gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") +
        std::string(body);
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
                             std::string_view fragmentSource, bool gles) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource, gles);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, gles);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes, so from here
    // on the program is the one handle to look after.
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
