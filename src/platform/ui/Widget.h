#pragma once

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"

namespace platform {

/// Base of the UI widgets: a rectangle in the plane of its node. The node's x (right) and y (up) axes
/// span the plane and its scale turns layout units into metres; the widget faces the node's -z side,
/// where a viewer looking along the node's forward axis sees it. Shown while active and enabled.
class Widget : public Component {
public:
    Vec2 anchoredPosition;     ///< Centre of the rectangle from the node's origin, layout units.
    Vec2 size{160.0F, 30.0F};  ///< Width and height of the rectangle, layout units. [Limit: >= 0]
    /// Drawn over everything else, nearer things included, after the rest of the picture: for
    /// messages nothing may hide. Such widgets cover one another in the order they are drawn.
    bool onTop = false;
};

}  // namespace platform
