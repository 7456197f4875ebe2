#pragma once

#include <memory>
#include <string>

#include "gfx/RenderTarget.h"

namespace gfx {

/// The GL context an OpenXR session draws with, and the graphics binding that hands it to the runtime:
/// EGL (XR_MNDX_egl_enable, surfaceless, no window system needed) where the runtime offers it, else
/// desktop OpenGL on X11 through GLX (XR_KHR_opengl_enable) with a hidden window.
class XrGraphicsContext {
public:
    virtual ~XrGraphicsContext() = default;
    XrGraphicsContext(const XrGraphicsContext&) = delete;
    XrGraphicsContext& operator=(const XrGraphicsContext&) = delete;

    /// Makes the context of the first binding the runtime offers. Throws GfxUnavailableError when
    /// neither can be made here (e.g. GLX without an X display), std::runtime_error when it offers none.
    static std::unique_ptr<XrGraphicsContext> Create(bool eglOffered, bool openGlOffered);

    /// The target whose context is the session's (MakeCurrent, IsGles); it draws nothing itself.
    [[nodiscard]] virtual RenderTarget& GetContextTarget() = 0;
    /// The XrGraphicsBinding… struct for XrSessionCreateInfo::next.
    [[nodiscard]] virtual const void* GetBinding() const = 0;
    /// "EGL" or "GLX", for messages.
    [[nodiscard]] virtual std::string GetName() const = 0;

protected:
    XrGraphicsContext() = default;
};

}  // namespace gfx
