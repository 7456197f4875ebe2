/*
 * Works out the arc between two rotations once in the constructor, then evaluates it for any t
 * from the stored end points, angle and sine.
 */
#include "platform/math/QuatArc.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace platform {
namespace {

glm::quat ToGlm(const Quat& q) {
    return {q.w, q.x, q.y, q.z};
}
Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

QuatArc::QuatArc(const Quat& a, const Quat& b) : from(a), to(b) {
    // The same steps as glm::slerp, which Quat::Slerp uses, up to where the arc's angle is known.
    float cosTheta = glm::dot(ToGlm(a), ToGlm(b));
    if (cosTheta < 0.0F) {
        // q and -q are the same rotation, so flipping one end takes the shorter way round.
        to = FromGlm(-ToGlm(b));
        cosTheta = -cosTheta;
    }
    nearlyEqual = cosTheta > 1.0F - glm::epsilon<float>();
    if (!nearlyEqual) {
        angle = std::acos(cosTheta);
        sinAngle = std::sin(angle);
    }
}

Quat QuatArc::At(float t) const {
    const float a = std::clamp(t, 0.0F, 1.0F);
    // Here sinAngle is still zero, so the division below cannot be used.
    if (nearlyEqual) {
        return Quat::Slerp(from, to, a);
    }
    const glm::quat x = ToGlm(from);
    const glm::quat z = ToGlm(to);
    return FromGlm(glm::normalize((std::sin((1.0F - a) * angle) * x + std::sin(a * angle) * z) / sinAngle));
}

}  // namespace platform
