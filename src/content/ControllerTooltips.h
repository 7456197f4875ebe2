#pragma once

#include <string>
#include <vector>

#include "content/Materials.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"

namespace roomevac {

/// The labels beside a controller that say what its controls do in demo mode, each joined by a line
/// to the control it explains.
class ControllerTooltips {
public:
    /// One label: its text, where it floats and the spot of the control it explains, both in the
    /// controller's own axes, metres.
    struct Tip {
        std::string text;
        platform::Vec3 position;
        platform::Vec3 target;
    };

    /// Metres per layout unit of a label.
    static constexpr float SCALE = 0.0004F;

    ControllerTooltips() = delete;

    /// A group node below `controller` holding one Tooltip per tip; hidden, as outside demo mode.
    static platform::Node& Build(platform::Node& controller, const std::vector<Tip>& tips,
                                 const Materials& materials);
};

}  // namespace roomevac
