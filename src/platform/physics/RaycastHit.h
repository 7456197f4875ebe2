#pragma once

#include "platform/math/Vec3.h"

namespace platform {

class Collider;
class Node;

/// Where a ray first met a collider. The pointers stay valid until that node or collider is destroyed.
struct RaycastHit {
    Vec3 point;                    ///< World-space hit point, metres.
    Node* node = nullptr;          ///< Node that carries the hit collider.
    Collider* collider = nullptr;  ///< The collider that was hit.
    float distance = 0.0F;         ///< From the ray origin to `point`, metres. [Limit: >= 0]
};

}  // namespace platform
