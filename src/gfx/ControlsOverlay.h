#pragma once

#include <optional>

#include "platform/math/Vec2.h"

namespace gfx {

/// The desktop simulator's on-screen help: a small window listing the controls and a cross-hair at
/// the point the pointing controller aims at. Build it inside SceneRenderer::DrawOverlay.
class ControlsOverlay {
public:
    bool showControls = true;  ///< Whether the controls list is shown (the cross-hair always is).

    /// Makes the ImGui calls: `aimPixel` is the aim point in the picture (none: no cross-hair) and
    /// `mouseCaptured` whether mouse movement now turns the view.
    void Build(const std::optional<platform::Vec2>& aimPixel, bool mouseCaptured) const;
};

}  // namespace gfx
