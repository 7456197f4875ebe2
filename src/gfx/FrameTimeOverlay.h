#pragma once

#include "platform/math/Vec2.h"

namespace gfx {

/// A small corner read-out of how long the last frame's work took against the frame budget (the
/// display's frame period). Build it inside SceneRenderer::DrawOverlay.
class FrameTimeOverlay {
public:
    /// Takes the work time of one frame, seconds; the shown figure is a running mean.
    void AddFrame(float workSeconds, float budgetSeconds);
    /// Builds the read-out with the middle of its top edge at `topCentre`, pixels from the picture's top
    /// left: a headset draws it where a point in the room falls in each eye, so that both eyes see it there.
    void BuildAt(const platform::Vec2& topCentre) const;

    [[nodiscard]] float GetMeanMilliseconds() const { return meanMilliseconds; }
    [[nodiscard]] float GetBudgetMilliseconds() const { return budgetMilliseconds; }

private:
    float meanMilliseconds = 0.0F;
    float budgetMilliseconds = 0.0F;
    bool started = false;
};

}  // namespace gfx
