#pragma once

#include <string>

#include "platform/math/Rgba.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A text shown in its widget rectangle; "\n" breaks lines.
class TextLabel : public Widget {
public:
    std::string text;
    Rgba color{0.0F, 0.0F, 0.0F, 1.0F};  ///< Colour of the glyphs.
    float fontSize = 14.0F;              ///< Height of a line, layout units. [Limit: > 0]
};

}  // namespace platform
