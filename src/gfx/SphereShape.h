#pragma once

#include "platform/math/Mesh.h"

namespace gfx {

/// The radius of the ball that `mesh` closely wraps about its own origin (every vertex at one distance
/// from it, the ball's volume enclosed), or 0 when it is no such sphere. A mesh that passes is drawn
/// as a true sphere: its outline then differs from the faceted one by well under a hundredth of it.
[[nodiscard]] float RoundSphereRadius(const platform::Mesh& mesh);

}  // namespace gfx
