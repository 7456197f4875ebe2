#pragma once

#include <stdexcept>
#include <string>

namespace gfx {

/// No display of the needed kind exists on this machine (no EGL display for offscreen pictures, no
/// window system for a window); other failures to set up drawing are plain std::runtime_error.
class GfxUnavailableError : public std::runtime_error {
public:
    explicit GfxUnavailableError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace gfx
