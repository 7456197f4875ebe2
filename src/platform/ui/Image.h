#pragma once

#include "platform/math/Rgba.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A filled rectangle of one colour at its anchored position.
class Image : public Widget {
public:
    Rgba color;  ///< Fill colour; a is the opacity.
};

}  // namespace platform
