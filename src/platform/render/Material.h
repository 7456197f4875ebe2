#pragma once

#include <string>

#include "platform/math/Rgba.h"

namespace platform {

/// Surface look of a renderer: a colour and whether it is drawn opaque or blended.
struct Material {
    enum class Kind { opaque, transparent };

    std::string name;
    Rgba color;                ///< Base colour; a is the opacity (used when transparent).
    Kind kind = Kind::opaque;  ///< Transparent materials are blended and drawn after opaque ones.
    bool lit = true;           ///< Shaded by the scene light; unlit materials show their colour flat.
};

}  // namespace platform
