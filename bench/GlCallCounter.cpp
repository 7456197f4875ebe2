/*
 * Puts counting functions in front of a fixed set of GL draw and upload calls by overwriting
 * libepoxy's global function pointers, through which code that includes its header makes its GL
 * calls. Each counting function adds to one shared tally and then passes its arguments on to the
 * pointer fetched from EGL. Installation has to come first, with a context current; after that a
 * caller resets the tally, lets the drawing run and reads the totals. A separate switch holds back
 * the draw calls alone, so uploads still reach the GL.
 */
#include "GlCallCounter.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace bench {
namespace {

// Plain shared state without a lock: the wrappers write it on whichever thread makes the GL call,
// so reading and resetting belong on that same thread.
GlCallCounter::Counts counts;
bool runDraws = true;

void CountDraw(GLsizei vertices, GLsizei copies) {
    ++counts.drawCalls;
    // Negative counts are clamped to 0 before the cast, as -1 would otherwise become a huge
    // unsigned number. Widening before multiplying keeps large instanced draws from overflowing 32
    // bits. Example: 6 vertices in 100 copies add 600.
    counts.vertices +=
        static_cast<std::uint64_t>(std::max(vertices, 0)) * static_cast<std::uint64_t>(std::max(copies, 0));
}

std::uint64_t BytesPerTexel(GLenum format, GLenum type) {
    std::uint64_t channels = 4;
    switch (format) {
        case GL_RED:
        case GL_ALPHA:
        case GL_LUMINANCE:
            channels = 1;
            break;
        case GL_RG:
            channels = 2;
            break;
        case GL_RGB:
            channels = 3;
            break;
        default:
            break;
    }
    // Size of one channel; a type not listed here counts as one byte. GL_RGB with GL_FLOAT gives 3
    // * 4 = 12 bytes per texel.
    const std::uint64_t size = (type == GL_FLOAT || type == GL_UNSIGNED_INT || type == GL_INT) ? 4
                               : (type == GL_HALF_FLOAT || type == GL_UNSIGNED_SHORT)          ? 2
                                                                                               : 1;
    return channels * size;
}

std::uint64_t TexelBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
    // A null pointer normally means that storage is only reserved, so nothing counts as uploaded.
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return 0;
    }
    // Texels only, without the padding that unpack alignment may add to rows: 256 x 256 GL_RGBA in
    // GL_UNSIGNED_BYTE gives 262144.
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
           BytesPerTexel(format, type);
}

// Each wrapper counts, then calls the entry point it replaced (looked up from EGL, which hands out
// every GL function of the current context).
#define COUNTED(name, params, args, count)        \
    decltype(epoxy_##name) real_##name = nullptr; \
    void EPOXY_CALLSPEC counted_##name params {   \
        count;                                    \
        real_##name args;                         \
    }
// Draw calls are handed on only while draws run.
#define COUNTED_DRAW(name, params, args, vertices, copies) \
    decltype(epoxy_##name) real_##name = nullptr;          \
    void EPOXY_CALLSPEC counted_##name params {            \
        CountDraw(vertices, copies);                       \
        if (runDraws) {                                    \
            real_##name args;                              \
        }                                                  \
    }

// For the indexed draws n is the number of indices, so a vertex used by several triangles counts
// each time.
COUNTED_DRAW(glDrawArrays, (GLenum mode, GLint first, GLsizei n), (mode, first, n), n, 1)
COUNTED_DRAW(glDrawElements, (GLenum mode, GLsizei n, GLenum type, const void* indices),
             (mode, n, type, indices), n, 1)
COUNTED_DRAW(glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei n, GLsizei instances),
             (mode, first, n, instances), n, instances)
COUNTED_DRAW(glDrawElementsInstanced,
             (GLenum mode, GLsizei n, GLenum type, const void* indices, GLsizei instances),
             (mode, n, type, indices, instances), n, instances)
COUNTED_DRAW(glDrawElementsBaseVertex, (GLenum mode, GLsizei n, GLenum type, const void* indices, GLint base),
             (mode, n, type, indices, base), n, 1)
COUNTED_DRAW(glDrawRangeElements,
             (GLenum mode, GLuint start, GLuint end, GLsizei n, GLenum type, const void* indices),
             (mode, start, end, n, type, indices), n, 1)
COUNTED(glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
        (target, size, data, usage),
        counts.bytesUploaded += data != nullptr && size > 0 ? static_cast<std::uint64_t>(size) : 0U)
COUNTED(glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
        (target, offset, size, data),
        counts.bytesUploaded += size > 0 ? static_cast<std::uint64_t>(size) : 0U)
COUNTED(glTexImage2D,
        (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
         GLenum type, const void* pixels),
        (target, level, internal, w, h, border, format, type, pixels),
        counts.bytesUploaded += TexelBytes(w, h, format, type, pixels))
COUNTED(glTexSubImage2D,
        (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
         const void* pixels),
        (target, level, x, y, w, h, format, type, pixels),
        counts.bytesUploaded += TexelBytes(w, h, format, type, pixels))

#undef COUNTED
#undef COUNTED_DRAW

template <typename Function>
bool Wrap(const char* name, Function& entry, Function& real, Function counted) {
    // Asking EGL instead of saving epoxy's current pointer matters: before its first use that
    // pointer may lead to a resolver that overwrites the entry, which would drop the wrapper. It
    // also means a repeated install does not make a wrapper call itself.
    real = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (real == nullptr) {
        return false;
    }
    // Set last, so that a wrapper is reachable only once it has a real function to call.
    entry = counted;
    return true;
}

}  // namespace

bool GlCallCounter::Install() {
#define WRAP(name) Wrap(#name, epoxy_##name, real_##name, counted_##name)
    // The chain stops at the first failed lookup: wrappers placed before it stay active, and the
    // later entry points are left as they were.
    return WRAP(glDrawArrays) && WRAP(glDrawElements) && WRAP(glDrawArraysInstanced) &&
           WRAP(glDrawElementsInstanced) && WRAP(glDrawElementsBaseVertex) && WRAP(glDrawRangeElements) &&
           WRAP(glBufferData) && WRAP(glBufferSubData) && WRAP(glTexImage2D) && WRAP(glTexSubImage2D);
#undef WRAP
}

GlCallCounter::Counts GlCallCounter::Get() {
    return counts;
}

void GlCallCounter::Reset() {
    // Clears the totals only; the wrappers and the draw switch keep their state.
    counts = {};
}

void GlCallCounter::RunDraws(bool run) {
    runDraws = run;
}

}  // namespace bench
