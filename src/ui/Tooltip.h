#pragma once

#include <string>

#include "platform/math/Vec3.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {

/// A text label floating beside a controller, joined by a straight line to the part it explains; every
/// frame the line is laid from the label to its target.
class Tooltip : public platform::Component {
public:
    // Scene settings.
    platform::NodeHandle lineTarget;  ///< The node the line points at.
    platform::Vec3 lineSourceOffset;  ///< Line start from the tooltip's node, along its axes, metres.
    platform::Vec3 lineTargetOffset;  ///< Line end from `lineTarget`, along its axes, metres.
    platform::Handle<platform::LineRenderer> lineRenderer;  ///< Draws the line through two world points.
    platform::Handle<platform::TextLabel> textField;        ///< The tooltip's text.

    // Run-time state.
    platform::NodeHandle canvasRect;  ///< The tooltip's own node, taken before the first frame.

    /// The label's text becomes `content`.
    void SetTextContent(const std::string& content);

protected:
    void Start() override;
    void Update() override;

private:
    /// Gives the line its two points: the tooltip's end first, then the target's.
    void AlignLineRenderer();
};

}  // namespace roomevac
