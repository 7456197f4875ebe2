/*
 * Creates an OpenGL 3.3 context without any surface and makes it current on the constructing
 * thread, then releases it all in the destructor. Construction does not throw on failure: it stops
 * early, so callers check IsReady before issuing GL calls.
 */
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform::testing {

/// A surfaceless desktop-GL context on Mesa's EGL, for a graphics session without a display.
class EglContext {
public:
    EglContext() {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return;
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
            return;
        // The bound API is per thread and starts as OpenGL ES, so desktop GL must be chosen before
        // the context is created.
        eglBindAPI(EGL_OPENGL_API);
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed with no matching config, hence the separate check of the
        // count.
        if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE || count == 0)
            return;
        const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
        if (context != EGL_NO_CONTEXT)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    }
    ~EglContext() {
        if (context != EGL_NO_CONTEXT) {
            // A context that is still current is only marked for destruction, so it is released
            // first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (display != EGL_NO_DISPLAY)
            eglTerminate(display);
    }
    // A copy would destroy the same context and terminate the same display twice.
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    [[nodiscard]] bool IsReady() const { return context != EGL_NO_CONTEXT; }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
};

}  // namespace platform::testing
