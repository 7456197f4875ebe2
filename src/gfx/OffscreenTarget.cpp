/*
 * Opens a headless EGL display, makes a GL context on it and offers a fixed-size framebuffer to
 * draw in and read back as an RGBA image. The context comes first and goes last, because the
 * framebuffer calls need it current. Displays are counted across targets, so each path that gives
 * up a context or fails after opening the display also has to give back its use. Callers bind the
 * target, draw, then call ReadPixels, which leaves it bound for more drawing.
 */
#include "gfx/OffscreenTarget.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "gfx/GfxUnavailableError.h"

namespace gfx {
namespace {

// Reading the EGL error also resets it, and later EGL calls overwrite it, so callers fetch this
// text before they clean up.
std::string EglErrorText() {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%04X", static_cast<unsigned int>(eglGetError()));
    return text.data();
}

/// Displays are shared by every target of a process: the last target to go terminates it.
int& DisplayUsers(EGLDisplay display) {
    static EGLDisplay known = EGL_NO_DISPLAY;
    static int users = 0;
    if (known != display) {
        known = display;
        users = 0;
    }
    return users;
}

bool Initialise(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    // Initialising a display that is already initialised succeeds as well, so a second target can
    // open the same one.
    return eglInitialize(display, &major, &minor) == EGL_TRUE;
}

/// The first headless display that initialises: surfaceless, an EGL device, the default display.
EGLDisplay OpenDisplay() {
    // EGL_NO_DISPLAY asks for the client extensions, which can be queried before any display
    // exists.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (Initialise(display)) {
            return display;
        }
    }
    // Both extensions are needed: one lists the devices, the other turns a device into a display.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") &&
        epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device")) {
        // At most eight devices are tried; count is the number written into the array, so the loop
        // stays within it.
        std::array<EGLDeviceEXT, 8> devices{};
        EGLint count = 0;
        if (eglQueryDevicesEXT(static_cast<EGLint>(devices.size()), devices.data(), &count) == EGL_TRUE) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT,
                                                              devices[static_cast<std::size_t>(i)], nullptr);
                if (Initialise(display)) {
                    return display;
                }
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return Initialise(display) ? display : EGL_NO_DISPLAY;
}

}  // namespace

OffscreenTarget::OffscreenTarget(int widthPixels, int heightPixels, int requestedSamples)
    : width(widthPixels), height(heightPixels), samples(1) {
    // The size is checked before any EGL call, so this throw has nothing to release.
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("an offscreen picture needs a positive size, not " + std::to_string(width) +
                                 " x " + std::to_string(height));
    }
    CreateContext();
    // The destructor does not run for an object whose constructor throws, so the context is
    // released by hand. CreateContext stays outside the block because it undoes its own work
    // before it throws.
    try {
        CreateFramebuffers(requestedSamples);
    } catch (...) {
        ReleaseContext();
        throw;
    }
}

OffscreenTarget::~OffscreenTarget() {
    // Framebuffer names are meaningful only in their own context. If another target's context were
    // current, the same numbers could delete that target's objects. When this context cannot be
    // made current, the deletion is skipped.
    if (eglMakeCurrent(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface),
                       static_cast<EGLSurface>(surface), static_cast<EGLContext>(context)) == EGL_TRUE) {
        DeleteFramebuffers();
    }
    ReleaseContext();
}

void OffscreenTarget::ReleaseContext() {
    auto* eglDisplay = static_cast<EGLDisplay>(display);
    // EGL puts off destroying a context while it is current, so it is detached first. The calling
    // thread has no current context afterwards.
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(eglDisplay, static_cast<EGLContext>(context));
    // The surface is set only when the context needed a pbuffer; a surfaceless context leaves
    // nothing to destroy.
    if (surface != nullptr) {
        eglDestroySurface(eglDisplay, static_cast<EGLSurface>(surface));
    }
    // Terminating ends the display for everyone using it, however often it was initialised. With
    // two targets, the first release takes the count from 2 to 1 and leaves the display alone; the
    // second reaches 0 and terminates it.
    if (--DisplayUsers(eglDisplay) == 0) {
        eglTerminate(eglDisplay);
    }
}

void OffscreenTarget::CreateContext() {
    EGLDisplay eglDisplay = OpenDisplay();
    if (eglDisplay == EGL_NO_DISPLAY) {
        throw GfxUnavailableError(
            "no EGL display could be set up for offscreen drawing (tried the surfaceless "
            "platform, EGL devices and the default display): EGL error " +
            EglErrorText());
    }
    display = eglDisplay;
    // From here on every failure has to lower the count again before it throws.
    ++DisplayUsers(eglDisplay);

    struct Api {
        EGLenum api;
        EGLint renderableBit;
        bool gles;
    };
    // Desktop GL is preferred, and ES is tried only when no desktop context could be made.
    constexpr std::array<Api, 2> APIS{
        {{EGL_OPENGL_API, EGL_OPENGL_BIT, false}, {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, true}}};
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
    for (const Api& candidate : APIS) {
        // The bound API decides which kind of context eglCreateContext makes, so it has to be set
        // anew for each candidate.
        if (eglBindAPI(candidate.api) != EGL_TRUE) {
            continue;
        }
        const std::array<EGLint, 13> configAttributes{EGL_RED_SIZE,
                                                      8,
                                                      EGL_GREEN_SIZE,
                                                      8,
                                                      EGL_BLUE_SIZE,
                                                      8,
                                                      EGL_ALPHA_SIZE,
                                                      8,
                                                      EGL_RENDERABLE_TYPE,
                                                      candidate.renderableBit,
                                                      EGL_SURFACE_TYPE,
                                                      EGL_PBUFFER_BIT,
                                                      EGL_NONE};
        EGLint found = 0;
        // eglChooseConfig also reports success when nothing matches, so the number found is tested
        // as well.
        if (eglChooseConfig(eglDisplay, configAttributes.data(), &config, 1, &found) != EGL_TRUE ||
            found < 1) {
            // Some platforms offer no pbuffers; a surfaceless context needs none.
            const std::array<EGLint, 11> anySurface{EGL_RED_SIZE,
                                                    8,
                                                    EGL_GREEN_SIZE,
                                                    8,
                                                    EGL_BLUE_SIZE,
                                                    8,
                                                    EGL_ALPHA_SIZE,
                                                    8,
                                                    EGL_RENDERABLE_TYPE,
                                                    candidate.renderableBit,
                                                    EGL_NONE};
            if (eglChooseConfig(eglDisplay, anySurface.data(), &config, 1, &found) != EGL_TRUE || found < 1) {
                continue;
            }
        }
        const std::array<EGLint, 7> desktop{EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        const std::array<EGLint, 5> es{EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        eglContext =
            eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, candidate.gles ? es.data() : desktop.data());
        if (eglContext != EGL_NO_CONTEXT) {
            // Remembers which kind of context was made; the loop stops at the first that works.
            gles = candidate.gles;
            break;
        }
    }
    if (eglContext == EGL_NO_CONTEXT) {
        // The text is taken now because eglTerminate below would replace the error code.
        const std::string error = EglErrorText();
        if (--DisplayUsers(eglDisplay) == 0) {
            eglTerminate(eglDisplay);
        }
        throw std::runtime_error(
            "no OpenGL 3.3 core or OpenGL ES 3.0 context could be made on the EGL display: "
            "EGL error " +
            error);
    }
    context = eglContext;
    this->config = config;
    // A context without a surface is tried first, since all drawing goes to framebuffer objects.
    // Where the driver refuses, a pbuffer of 1 x 1 pixel is enough to make the context current,
    // whatever the picture's size.
    if (eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) != EGL_TRUE) {
        const std::array<EGLint, 5> size{EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface pbuffer = eglCreatePbufferSurface(eglDisplay, config, size.data());
        if (pbuffer == EGL_NO_SURFACE ||
            eglMakeCurrent(eglDisplay, pbuffer, pbuffer, eglContext) != EGL_TRUE) {
            const std::string error = EglErrorText();
            // The second call may have failed with a pbuffer already made, so it is destroyed
            // before the context and the display's use are given back.
            if (pbuffer != EGL_NO_SURFACE) {
                eglDestroySurface(eglDisplay, pbuffer);
            }
            eglDestroyContext(eglDisplay, eglContext);
            if (--DisplayUsers(eglDisplay) == 0) {
                eglTerminate(eglDisplay);
            }
            throw std::runtime_error("the offscreen GL context cannot be made current: EGL error " + error);
        }
        // Kept because later eglMakeCurrent calls must pass the same surface, and ReleaseContext
        // must destroy it.
        surface = pbuffer;
    }
}

void OffscreenTarget::CreateFramebuffers(int requestedSamples) {
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // With a limit of 8, a request for 16 gives 8 and a request for 0 gives 1. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    samples = std::clamp(requestedSamples, 1, std::max(maxSamples, 1));

    // The resolve framebuffer is made in either case, because pixels cannot be read directly from
    // a multisampled one.
    glGenFramebuffers(1, &resolveFramebuffer);
    glGenRenderbuffers(1, &resolveColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColorBuffer);

    // Multisampled pictures are drawn in a framebuffer of their own and resolved when read; without
    // multisampling the resolve framebuffer is drawn into directly.
    while (true) {
        // The loop runs at most twice: a failed multisampled pass sets samples to 1, and a pass
        // with 1 either completes or throws.
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        if (samples > 1) {
            glGenFramebuffers(1, &drawFramebuffer);
            glGenRenderbuffers(1, &colorBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            // The colour buffer took over the renderbuffer binding, so the depth buffer is bound
            // again before its storage is set.
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            // Colour and depth must have the same number of samples, or the framebuffer is not
            // complete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        }
        // Attaches to whichever framebuffer the branch above left bound: the multisampled one or
        // the resolve one.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            break;
        }
        if (samples == 1) {
            // The draw framebuffer and colour buffer are still 0 here; GL ignores the name 0 when
            // deleting.
            DeleteFramebuffers();
            throw std::runtime_error("the offscreen framebuffer of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels is not complete");
        }
        // Fall back to single sampling.
        glDeleteRenderbuffers(1, &depthBuffer);
        glDeleteRenderbuffers(1, &colorBuffer);
        glDeleteFramebuffers(1, &drawFramebuffer);
        // The single-sampled pass makes no new colour buffer or draw framebuffer, so the deleted
        // names must not stay behind.
        depthBuffer = colorBuffer = drawFramebuffer = 0;
        samples = 1;
    }
    if (samples == 1) {
        // Equal names are the sign that no resolve step is needed; DeleteFramebuffers and
        // ReadPixels both test for it.
        drawFramebuffer = resolveFramebuffer;
    }
    BindForDrawing();
}

void OffscreenTarget::DeleteFramebuffers() {
    // When both names are the same framebuffer, it is deleted only once, by the call below.
    if (drawFramebuffer != resolveFramebuffer) {
        glDeleteFramebuffers(1, &drawFramebuffer);
    }
    glDeleteFramebuffers(1, &resolveFramebuffer);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteRenderbuffers(1, &resolveColorBuffer);
    drawFramebuffer = resolveFramebuffer = colorBuffer = depthBuffer = resolveColorBuffer = 0;
}

void OffscreenTarget::MakeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface),
                   static_cast<EGLSurface>(surface), static_cast<EGLContext>(context));
}

void OffscreenTarget::BindForDrawing() {
    // GL_FRAMEBUFFER sets both the read and the draw binding, which undoes the split that
    // ReadPixels makes.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glViewport(0, 0, width, height);
}

RgbaImage OffscreenTarget::ReadPixels() {
    // Another target's context may be current, and the framebuffer names below belong to this one.
    MakeCurrent();
    if (drawFramebuffer != resolveFramebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        // The blit averages the samples into single pixels. A multisampled source needs both
        // rectangles to be the same size, and only colour is copied because only colour is read.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    RgbaImage image = ReadFramebuffer(resolveFramebuffer, GL_COLOR_ATTACHMENT0, width, height);
    // Restores the draw framebuffer and the viewport, so the caller can go on drawing into the
    // same picture.
    BindForDrawing();
    return image;
}

}  // namespace gfx
