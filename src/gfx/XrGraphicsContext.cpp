/*
 * Creates a GL context for an OpenXR session and fills in the binding struct that describes it.
 * Create picks one of two implementations, each of which owns a small render target whose context
 * it lends out. The binding only refers to that context, so the object must outlive the session
 * that uses it.
 */
#include "gfx/XrGraphicsContext.h"

#include <stdexcept>

#include <epoxy/egl.h>
#include <epoxy/glx.h>
#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_PLATFORM_EGL
#define XR_USE_PLATFORM_XLIB
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "gfx/GfxUnavailableError.h"
#include "gfx/OffscreenTarget.h"
#include "gfx/WindowTarget.h"

namespace gfx {
namespace {

// Takes its handles from an offscreen target of minimal size, which exists for its context alone.
class EglContext final : public XrGraphicsContext {
public:
    EglContext() : target(1, 1, 1) {
        binding.getProcAddress = eglGetProcAddress;
        binding.display = static_cast<EGLDisplay>(target.GetEglDisplay());
        binding.config = static_cast<EGLConfig>(target.GetEglConfig());
        binding.context = static_cast<EGLContext>(target.GetEglContext());
    }
    RenderTarget& GetContextTarget() override { return target; }
    [[nodiscard]] const void* GetBinding() const override { return &binding; }
    [[nodiscard]] std::string GetName() const override { return "EGL"; }

private:
    // Owns the display and context that `binding` points to.
    OffscreenTarget target;
    XrGraphicsBindingEGLMNDX binding{XR_TYPE_GRAPHICS_BINDING_EGL_MNDX};
};

// Obtains its handles by asking GLX what is current, so the hidden window's context must be
// current while the constructor runs.
class GlxContext final : public XrGraphicsContext {
public:
    GlxContext() : window("RoomEvac", 64, 64, false) {
        window.MakeCurrent();
        Display* display = glXGetCurrentDisplay();
        GLXContext context = glXGetCurrentContext();
        // Both are null when the window's context wasn't made through GLX, as on a Wayland session
        // where GLFW uses EGL.
        if (display == nullptr || context == nullptr) {
            throw GfxUnavailableError(
                "the hidden window has no GLX context to share with the OpenXR runtime");
        }
        // The binding needs the frame-buffer configuration the context was made with. GLX reveals
        // only its id, so the configuration is looked up by that id.
        int configId = 0;
        glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId);
        const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (configs == nullptr || count < 1) {
            throw std::runtime_error(
                "the GLX frame-buffer configuration of the hidden window cannot be found");
        }
        binding.xDisplay = display;
        binding.glxFBConfig = configs[0];
        // A configuration may have no X visual; `visualid` then stays 0.
        if (XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]); visual != nullptr) {
            binding.visualid = static_cast<std::uint32_t>(visual->visualid);
            XFree(visual);
        }
        // Frees the array only; the configuration handle copied from it stays valid.
        XFree(configs);
        binding.glxDrawable = glXGetCurrentDrawable();
        binding.glxContext = context;
    }
    RenderTarget& GetContextTarget() override { return window; }
    [[nodiscard]] const void* GetBinding() const override { return &binding; }
    [[nodiscard]] std::string GetName() const override { return "GLX"; }

private:
    WindowTarget window;
    XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
};

}  // namespace

// EGL wins when both are offered. If making the chosen context throws, the exception goes to the
// caller and the other kind is not tried.
std::unique_ptr<XrGraphicsContext> XrGraphicsContext::Create(bool eglOffered, bool openGlOffered) {
    if (eglOffered) {
        return std::make_unique<EglContext>();
    }
    if (openGlOffered) {
        return std::make_unique<GlxContext>();
    }
    throw std::runtime_error(
        "the OpenXR runtime offers neither XR_MNDX_egl_enable nor XR_KHR_opengl_enable: RoomEvac draws with "
        "OpenGL");
}

}  // namespace gfx
