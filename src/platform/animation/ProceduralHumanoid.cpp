/*
 * Builds a walking, running and idling human figure from constants and formulas alone. Build turns
 * the bone table into scene nodes, hangs two skinned meshes on them and gives the root an
 * animator. The meshes are tubes laid out around the same table's rest positions, and the clips
 * are formulas of a cycle phase sampled into keys. Geometry and motion are each made once, on
 * first use, and then shared by later figures, so they must stay unchanged after that. The order
 * of the bone enum ties everything together: table rows, pose arrays, vertex weights, bone handles
 * and bind poses are all indexed by it.
 */
#include "platform/animation/ProceduralHumanoid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float TAU = 2.0F * std::numbers::pi_v<float>;

// ---------------------------------------------------------------------------------------------
// Skeleton: every bone's offset from its parent at rest, arms hanging, all rotations identity.

enum Bone : int {
    // The values serve as array indices and as the bone numbers in vertex weights, so a bone added
    // or moved here must be added or moved in BONES at the same place.
    hips,
    spine,
    chest,
    neck,
    head,
    leftShoulder,
    leftUpperArm,
    leftLowerArm,
    leftHand,
    rightShoulder,
    rightUpperArm,
    rightLowerArm,
    rightHand,
    leftUpperLeg,
    leftLowerLeg,
    leftFoot,
    rightUpperLeg,
    rightLowerLeg,
    rightFoot,
    BONE_COUNT
};

// The name is used twice: for the scene node that Build creates and for the clip track that
// MakeClip writes. Taking both from this one field keeps them matching.
struct BoneSpec {
    const char* name;
    int parent;  // -1: the figure's root
    Vec3 offset;
};

// Equals hip joint drop, thigh, shin and ankle height together: 0.04 + 0.43 + 0.41 + 0.07 = 0.95.
// With straight legs the soles therefore rest at y = 0; change one of them and the others must
// follow.
constexpr float HIPS_HEIGHT = 0.95F;
constexpr float THIGH = 0.43F;
constexpr float SHIN = 0.41F;
constexpr float ANKLE_HEIGHT = 0.07F;
constexpr float HIP_JOINT_DROP = 0.04F;  // hip joints below the hips bone
// Height of the hip joints in the rest pose, 0.91. The pose functions subtract it from
// ContactHeight to get how far the hips must move from rest.
constexpr float HIP_JOINT_HEIGHT = HIPS_HEIGHT - HIP_JOINT_DROP;

// One row per Bone value, in the same order. A parent's row must come before its children's,
// because Build looks up the parent's node while it is still filling the list. Left is negative x.
constexpr std::array<BoneSpec, BONE_COUNT> BONES{{
    {"Hips", -1, {0.0F, HIPS_HEIGHT, 0.0F}},
    {"Spine", hips, {0.0F, 0.10F, 0.0F}},
    {"Chest", spine, {0.0F, 0.20F, 0.0F}},
    {"Neck", chest, {0.0F, 0.22F, 0.0F}},
    {"Head", neck, {0.0F, 0.09F, 0.0F}},
    {"LeftShoulder", chest, {-0.03F, 0.17F, 0.0F}},
    {"LeftUpperArm", leftShoulder, {-0.16F, 0.0F, 0.0F}},
    {"LeftLowerArm", leftUpperArm, {0.0F, -0.29F, 0.0F}},
    {"LeftHand", leftLowerArm, {0.0F, -0.26F, 0.0F}},
    {"RightShoulder", chest, {0.03F, 0.17F, 0.0F}},
    {"RightUpperArm", rightShoulder, {0.16F, 0.0F, 0.0F}},
    {"RightLowerArm", rightUpperArm, {0.0F, -0.29F, 0.0F}},
    {"RightHand", rightLowerArm, {0.0F, -0.26F, 0.0F}},
    {"LeftUpperLeg", hips, {-0.09F, -HIP_JOINT_DROP, 0.0F}},
    {"LeftLowerLeg", leftUpperLeg, {0.0F, -THIGH, 0.0F}},
    {"LeftFoot", leftLowerLeg, {0.0F, -SHIN, 0.0F}},
    {"RightUpperLeg", hips, {0.09F, -HIP_JOINT_DROP, 0.0F}},
    {"RightLowerLeg", rightUpperLeg, {0.0F, -THIGH, 0.0F}},
    {"RightFoot", rightLowerLeg, {0.0F, -SHIN, 0.0F}},
}};

// Adds up the offsets from the bone to the root. Plain addition is enough because no bone is
// turned at rest. The left lower leg, for example, comes out at x = -0.09 and y = 0.95 - 0.04 -
// 0.43 = 0.48.
Vec3 RestPosition(int bone) {
    Vec3 position;
    for (int b = bone; b >= 0; b = BONES[static_cast<std::size_t>(b)].parent) {
        position += BONES[static_cast<std::size_t>(b)].offset;
    }
    return position;
}

// ---------------------------------------------------------------------------------------------
// Meshes: closed tubes of elliptical rings with domed ends, each ring weighted to one or two bones.

constexpr int SEGMENTS = 16;  // vertices around a ring
constexpr int CAP_RINGS = 4;  // rings in a domed end, the end ring and the pole excluded

// One cross-section of a tube. Rings must be listed by rising `at`, since AddTube joins each one
// to the next and takes the first and last as the ends to close.
struct Ring {
    float at;     // distance along the tube's axis from its origin
    float width;  // radius along the tube's side direction
    float depth;  // radius at right angles to the side direction and the axis
    // Shared by every vertex of the ring, so a ring moves as one piece and bending happens between
    // rings.
    BoneWeight weight;
    Vec3 offset;  // extra shift of the ring's centre
};

// Gathers any number of tubes into one mesh with a bone weight per vertex. Tubes share no vertices
// with each other; where limbs meet, they simply overlap. Call Finish once, after the last tube.
class MeshBuilder {
public:
    /// A tube along `axis` from `origin`; `side` fixes which way `width` is measured. Ends are domes
    /// of the given lengths (0: flat).
    void AddTube(const Vec3& origin, const Vec3& axis, const Vec3& side, const std::vector<Ring>& rings,
                 float startCap, float endCap) {
        const Vec3 along = axis.Normalized();
        // Removes the part of `side` that runs along the axis, so `side` need not be exactly
        // perpendicular. It must not be parallel to the axis, or nothing is left to normalise.
        const Vec3 across = (side - along * Vec3::Dot(side, along)).Normalized();
        // The operand order matters: with it, Cross(along, deep) gives back `across`, which is
        // what makes the triangles below face outwards. Swapping the two would turn every tube
        // inside out.
        const Vec3 deep = Vec3::Cross(across, along);
        const auto centreOf = [&](const Ring& ring) { return origin + along * ring.at + ring.offset; };

        struct Loop {
            Vec3 centre;
            float width;
            float depth;
            BoneWeight weight;
        };
        std::vector<Loop> loops;
        // Adds the rings of a quarter ellipse between the end ring and the pole. With four rings
        // the angles are 18, 36, 54 and 72 degrees; 0 would repeat the end ring and 90 would be
        // the pole. A length of 0 leaves the rings in one plane, giving a flat end.
        const auto dome = [&](const Ring& end, float length, float direction, bool outward) {
            for (int k = 1; k <= CAP_RINGS; ++k) {
                // The start dome is walked from its pole inwards and the end dome outwards, so
                // that all loops follow one another along the axis.
                const int step = outward ? k : CAP_RINGS + 1 - k;
                const float angle =
                    0.5F * std::numbers::pi_v<float> * static_cast<float>(step) / (CAP_RINGS + 1);
                const float shrink = std::cos(angle);
                loops.push_back({centreOf(end) + along * (direction * length * std::sin(angle)),
                                 end.width * shrink, end.depth * shrink, end.weight});
            }
        };
        dome(rings.front(), startCap, -1.0F, false);
        for (const Ring& ring : rings) {
            loops.push_back({centreOf(ring), ring.width, ring.depth, ring.weight});
        }
        dome(rings.back(), endCap, 1.0F, true);

        // Taken before anything is added, so the indices of this tube are right even when the mesh
        // already holds others.
        const auto first = static_cast<std::int32_t>(mesh.vertices.size());
        const auto startPole = first;
        // Vertex layout of a tube: start pole, then SEGMENTS vertices per loop, then end pole. The
        // torso has 9 rings and 8 dome loops, hence 17 * 16 + 2 = 274 vertices.
        Add(centreOf(rings.front()) - along * startCap, rings.front().weight);
        for (const Loop& loop : loops) {
            for (int j = 0; j < SEGMENTS; ++j) {
                const float theta = TAU * static_cast<float>(j) / SEGMENTS;
                Add(loop.centre + across * (loop.width * std::cos(theta)) +
                        deep * (loop.depth * std::sin(theta)),
                    loop.weight);
            }
        }
        const auto endPole = static_cast<std::int32_t>(mesh.vertices.size());
        Add(centreOf(rings.back()) + along * endCap, rings.back().weight);

        // Corners run so that Cross(b - a, c - a) points out of the tube.
        const auto at = [&](std::size_t loop, int j) {
            // The remainder closes the ring: at j = 15 the neighbour j + 1 = 16 becomes vertex 0
            // of the same loop instead of the first vertex of the next one.
            return first + 1 + static_cast<std::int32_t>(loop) * SEGMENTS + (j % SEGMENTS);
        };
        // Each step round the tube makes one strip from pole to pole: a triangle at either pole
        // and two for each pair of neighbouring loops.
        for (int j = 0; j < SEGMENTS; ++j) {
            Triangle(startPole, at(0, j), at(0, j + 1));
            for (std::size_t i = 0; i + 1 < loops.size(); ++i) {
                Triangle(at(i, j), at(i + 1, j), at(i, j + 1));
                Triangle(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
            }
            Triangle(at(loops.size() - 1, j), endPole, at(loops.size() - 1, j + 1));
        }
    }

    // A sphere is a tube of a single ring whose two domes are as long as the ring is wide. All its
    // vertices follow the one bone.
    void AddSphere(const Vec3& centre, float radius, int bone) {
        AddTube(centre, Vec3::Up(), Vec3::Right(), {{0.0F, radius, radius, BoneWeight::Single(bone), {}}},
                radius, radius);
    }

    /// Vertex normals from the area-weighted normals of the faces around each vertex.
    void Finish(std::shared_ptr<const Mesh>& outMesh,
                std::shared_ptr<const std::vector<BoneWeight>>& outWeights) {
        // The cross product of two edges is twice as long as the triangle's area, so summing the
        // raw products does the weighting; normalising has to wait until every face has been
        // added.
        mesh.normals.assign(mesh.vertices.size(), Vec3::Zero());
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const auto a = static_cast<std::size_t>(mesh.triangles[t]);
            const auto b = static_cast<std::size_t>(mesh.triangles[t + 1]);
            const auto c = static_cast<std::size_t>(mesh.triangles[t + 2]);
            const Vec3 face =
                Vec3::Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
            mesh.normals[a] += face;
            mesh.normals[b] += face;
            mesh.normals[c] += face;
        }
        for (Vec3& normal : mesh.normals) {
            normal = normal.Normalized();
        }
        // The contents are moved out, which leaves the builder with nothing to finish a second
        // time.
        outMesh = std::make_shared<const Mesh>(std::move(mesh));
        outWeights = std::make_shared<const std::vector<BoneWeight>>(std::move(weights));
    }

private:
    Mesh mesh;
    // Runs parallel to mesh.vertices: entry i belongs to vertex i. Add is the one place that
    // appends to either, which keeps them the same length.
    std::vector<BoneWeight> weights;

    void Add(const Vec3& position, const BoneWeight& weight) {
        mesh.vertices.push_back(position);
        weights.push_back(weight);
    }
    void Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }
};

// `weightOfB` is the share of the second bone and the first gets the rest, so the order of the
// bones matters: Mix(upperArm, shoulder, 0.3F) is mostly upper arm.
BoneWeight Mix(int a, int b, float weightOfB) {
    return BoneWeight::Blend(a, b, weightOfB);
}
BoneWeight Only(int bone) {
    return BoneWeight::Single(bone);
}

// `sign` is -1 for the left arm and 1 for the right, and must agree with the bones passed. It
// affects the collar alone, as the other tubes hang straight down from their joints.
void AddArm(MeshBuilder& body, float sign, int shoulder, int upperArm, int lowerArm, int hand) {
    const Vec3 down = -Vec3::Up();
    const Vec3 joint = RestPosition(upperArm);
    // Collar: from the chest out to the shoulder joint.
    const Vec3 collar = RestPosition(shoulder) + Vec3(-sign * 0.02F, -0.02F, 0.0F);
    // On the left the collar starts at x = -0.03 + 0.02 = -0.01, its last ring lies at -0.15 and
    // its dome ends at -0.18, just short of the shoulder joint at -0.19, where the upper arm's
    // tube covers the gap.
    body.AddTube(collar, Vec3(sign, 0.0F, 0.0F), Vec3::Up(),
                 {{0.0F, 0.045F, 0.05F, Only(shoulder), {}},
                  {0.14F, 0.048F, 0.052F, Mix(shoulder, upperArm, 0.5F), {}}},
                 0.03F, 0.03F);
    body.AddTube(joint, down, Vec3::Right(),
                 {{0.0F, 0.050F, 0.052F, Mix(upperArm, shoulder, 0.3F), {}},
                  {0.12F, 0.046F, 0.048F, Only(upperArm), {}},
                  {0.24F, 0.040F, 0.042F, Only(upperArm), {}},
                  {0.29F, 0.037F, 0.039F, Mix(upperArm, lowerArm, 0.5F), {}}},
                 0.04F, 0.02F);
    const Vec3 elbow = RestPosition(lowerArm);
    // The first ring has the same half-and-half weight as the last ring of the upper arm at the
    // same spot, so the two overlapping ends move together when the elbow bends.
    body.AddTube(elbow, down, Vec3::Right(),
                 {{0.0F, 0.036F, 0.038F, Mix(upperArm, lowerArm, 0.5F), {}},
                  {0.05F, 0.036F, 0.038F, Mix(upperArm, lowerArm, 0.85F), {}},
                  {0.14F, 0.032F, 0.035F, Only(lowerArm), {}},
                  {0.24F, 0.026F, 0.029F, Only(lowerArm), {}},
                  {0.26F, 0.025F, 0.028F, Mix(lowerArm, hand, 0.4F), {}}},
                 0.02F, 0.02F);
    // Hand: flat, its palm facing the thigh.
    const Vec3 wrist = RestPosition(hand);
    body.AddTube(wrist, down, Vec3::Right(),
                 {{0.0F, 0.018F, 0.034F, Mix(lowerArm, hand, 0.7F), {}},
                  {0.06F, 0.020F, 0.044F, Only(hand), {}},
                  {0.12F, 0.016F, 0.038F, Only(hand), {}}},
                 0.01F, 0.05F);
}

void AddLeg(MeshBuilder& body, int upperLeg, int lowerLeg, int foot) {
    const Vec3 down = -Vec3::Up();
    body.AddTube(RestPosition(upperLeg) + Vec3(0.0F, 0.03F, 0.0F), down, Vec3::Right(),
                 {{0.0F, 0.080F, 0.085F, Mix(upperLeg, hips, 0.3F), {}},
                  {0.15F, 0.072F, 0.076F, Only(upperLeg), {}},
                  {0.32F, 0.058F, 0.060F, Only(upperLeg), {}},
                  {0.43F, 0.052F, 0.055F, Mix(upperLeg, lowerLeg, 0.4F), {}}},
                 0.05F, 0.03F);
    body.AddTube(RestPosition(lowerLeg) + Vec3(0.0F, 0.01F, 0.0F), down, Vec3::Right(),
                 {{0.0F, 0.050F, 0.052F, Mix(upperLeg, lowerLeg, 0.6F), {}},
                  {0.08F, 0.050F, 0.056F, Only(lowerLeg), {0.0F, 0.0F, -0.006F}},
                  {0.22F, 0.040F, 0.042F, Only(lowerLeg), {}},
                  {0.36F, 0.032F, 0.034F, Only(lowerLeg), {}},
                  {0.40F, 0.030F, 0.032F, Mix(lowerLeg, foot, 0.3F), {}}},
                 0.02F, 0.03F);
    // Foot: from heel to toes, its sole flat on the ground.
    const Vec3 ankle = RestPosition(foot);
    const Vec3 heel(ankle.x, 0.0F, ankle.z - 0.03F);
    // The tube runs forwards here, so `depth` is the vertical radius. Lifting the centre by that
    // same amount puts the bottom of each ring at y = 0: a height of 0.042 spans 0 to 0.084.
    const auto ring = [&](float at, float width, float height) {
        return Ring{at, width, height, Only(foot), {0.0F, height, 0.0F}};
    };
    body.AddTube(heel, Vec3::Forward(), Vec3::Right(),
                 {ring(0.0F, 0.034F, 0.036F), ring(0.05F, 0.040F, 0.042F), ring(0.11F, 0.045F, 0.030F),
                  ring(0.18F, 0.040F, 0.020F)},
                 0.03F, 0.03F);
}

// Body and joints stay separate meshes because Build gives each its own renderer and material.
struct Geometry {
    std::shared_ptr<const Mesh> bodyMesh;
    std::shared_ptr<const std::vector<BoneWeight>> bodyWeights;
    std::shared_ptr<const Mesh> jointsMesh;
    std::shared_ptr<const std::vector<BoneWeight>> jointsWeights;
};

// Places the trunk and head by absolute heights, unlike the limbs, so these numbers must be
// adjusted by hand if the spine's offsets change. The head's last ring is at 1.58 + 0.09 = 1.67,
// which is why its end dome is HEIGHT - 1.67 long; HEIGHT has to stay above that.
Geometry MakeGeometry() {
    Geometry geometry;
    MeshBuilder body;
    const Vec3 up = Vec3::Up();
    // Torso from the pelvis to the shoulders, blended along the spine.
    body.AddTube({0.0F, 0.84F, 0.0F}, up, Vec3::Right(),
                 {{0.00F, 0.150F, 0.100F, Only(hips), {}},
                  {0.08F, 0.165F, 0.110F, Only(hips), {}},
                  {0.16F, 0.150F, 0.100F, Mix(hips, spine, 0.3F), {}},
                  {0.21F, 0.140F, 0.095F, Mix(hips, spine, 0.7F), {}},
                  {0.28F, 0.142F, 0.096F, Only(spine), {}},
                  {0.36F, 0.152F, 0.102F, Mix(spine, chest, 0.4F), {0.0F, 0.0F, 0.005F}},
                  {0.44F, 0.168F, 0.110F, Mix(spine, chest, 0.8F), {0.0F, 0.0F, 0.01F}},
                  {0.52F, 0.175F, 0.108F, Only(chest), {0.0F, 0.0F, 0.005F}},
                  {0.59F, 0.160F, 0.092F, Only(chest), {}}},
                 0.05F, 0.04F);
    // The neck starts inside the torso, whose last ring is at 1.43, and its end at 1.57 lies
    // inside the head's lower dome. These overlaps cover the joins between the separate tubes.
    body.AddTube({0.0F, 1.42F, -0.005F}, up, Vec3::Right(),
                 {{0.00F, 0.048F, 0.050F, Mix(chest, neck, 0.5F), {}},
                  {0.08F, 0.045F, 0.047F, Only(neck), {}},
                  {0.15F, 0.048F, 0.050F, Mix(neck, head, 0.5F), {}}},
                 0.02F, 0.02F);
    // Head: its crown at the figure's full height.
    body.AddTube({0.0F, 1.58F, 0.01F}, up, Vec3::Right(),
                 {{0.00F, 0.070F, 0.080F, Only(head), {}},
                  {0.05F, 0.085F, 0.096F, Only(head), {}},
                  {0.09F, 0.082F, 0.094F, Only(head), {}}},
                 0.04F, ProceduralHumanoid::HEIGHT - 1.67F);
    AddArm(body, -1.0F, leftShoulder, leftUpperArm, leftLowerArm, leftHand);
    AddArm(body, 1.0F, rightShoulder, rightUpperArm, rightLowerArm, rightHand);
    AddLeg(body, leftUpperLeg, leftLowerLeg, leftFoot);
    AddLeg(body, rightUpperLeg, rightLowerLeg, rightFoot);
    body.Finish(geometry.bodyMesh, geometry.bodyWeights);

    // Joint spheres a little wider than the limb around them, each turning with the bone it starts.
    MeshBuilder joints;
    const std::array<std::pair<int, float>, 13> spheres{{{neck, 0.052F},
                                                         {leftUpperArm, 0.052F},
                                                         {rightUpperArm, 0.052F},
                                                         {leftLowerArm, 0.044F},
                                                         {rightLowerArm, 0.044F},
                                                         {leftHand, 0.032F},
                                                         {rightHand, 0.032F},
                                                         {leftUpperLeg, 0.07F},
                                                         {rightUpperLeg, 0.07F},
                                                         {leftLowerLeg, 0.060F},
                                                         {rightLowerLeg, 0.060F},
                                                         {leftFoot, 0.040F},
                                                         {rightFoot, 0.040F}}};
    for (const auto& [bone, radius] : spheres) {
        // Centred on the bone's own origin, so turning the bone spins the sphere in place and it
        // keeps covering the joint at any bend.
        joints.AddSphere(RestPosition(bone), radius, bone);
    }
    joints.Finish(geometry.jointsMesh, geometry.jointsWeights);
    return geometry;
}

// The local static is built on the first call, with initialisation guarded by the language against
// concurrent first calls. Later figures reuse the same meshes and weights.
const Geometry& GetGeometry() {
    static const Geometry geometry = MakeGeometry();
    return geometry;
}

// ---------------------------------------------------------------------------------------------
// Motion: each clip is sampled from a function of the cycle phase (0..1) into evenly spaced keys.

struct Pose {
    // Starts at zero, so a bone that a pose function doesn't set keeps its rest rotation. The walk
    // and run leave the shoulders that way.
    std::array<Vec3, BONE_COUNT> euler{};  // degrees about x, y, z, applied z, x, y
    Vec3 hipsOffset;                       // from the rest position of the hips
};

constexpr float DEGREES = std::numbers::pi_v<float> / 180.0F;

/// Raised-cosine bump of height 1 at `centre`, `halfWidth` wide on each side, on a periodic phase.
float Bump(float phase, float centre, float halfWidth) {
    // Wraps the distance to -0.5..0.5 so that a bump can reach across the end of the cycle. For
    // phase 0 and centre 0.94 it gives 0.06, not -0.94, and with a half width of 0.07 the bump is
    // still about 0.05 high there.
    const float d = phase - centre - std::floor(phase - centre + 0.5F);
    return std::abs(d) < halfWidth ? 0.5F * (1.0F + std::cos(std::numbers::pi_v<float> * d / halfWidth))
                                   : 0.0F;
}

/// Smooth periodic curve through (phase, value) points that start at 0 and end at 1.
template <std::size_t N>
float Curve(float phase, const std::array<std::pair<float, float>, N>& points) {
    // Brings phases past the end back into the cycle; callers pass up to 1.5 for the leg that runs
    // half a cycle ahead.
    const float p = phase - std::floor(phase);
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto [a, va] = points[i];
        const auto [b, vb] = points[i + 1];
        // Takes the first segment whose end reaches p, so the points must be listed by rising
        // phase. For a curve without a jump at the seam, the first and last values must be equal
        // too.
        if (p <= b) {
            // Two points at the same phase would divide by zero; the second value is taken
            // instead.
            const float s = b > a ? (p - a) / (b - a) : 1.0F;
            // Cosine easing, level at every point, so segments meet without a kink. Between (0.5,
            // 8) and (0.62, 25), phase 0.56 is halfway and gives 16.5.
            return va + (vb - va) * (0.5F - 0.5F * std::cos(std::numbers::pi_v<float> * s));
        }
    }
    // When the last point is at 1, a phase gets here just by being not a number, as p does not
    // exceed 1.
    return points[N - 1].second;
}

// Hip and knee are relative to the parent bone, but the foot's pitch is not: that lets the gait
// tables say "flat on the ground" as 0 whatever the leg does. SetLeg converts it.
struct LegAngles {
    float hipFlex;    // thigh forward, degrees
    float kneeFlex;   // shin back, degrees
    float footPitch;  // foot's pitch in the world, toes down positive
};

/// Height of the hip joints above the ground when the lower of the two feet touches it.
float ContactHeight(const LegAngles& left, const LegAngles& right) {
    // Height change of a point (y, z) turned about x, where +y turns towards +z.
    const auto turnedY = [](float degrees, float y, float z) {
        const float a = degrees * DEGREES;
        // A positive angle lowers points with positive z, hence toes down for a positive foot
        // pitch.
        return y * std::cos(a) - z * std::sin(a);
    };
    float lowest = 0.0F;
    for (const LegAngles& leg : {left, right}) {
        // Ankle height relative to the hip joint, following thigh and shin with their pitches
        // added up. For a straight leg it is -0.43 - 0.41 = -0.84; the ball of a flat foot is 0.07
        // lower, so the function returns 0.91, the rest height, and the hips stay put.
        const float ankle =
            turnedY(-leg.hipFlex, -THIGH, 0.0F) + turnedY(-leg.hipFlex + leg.kneeFlex, -SHIN, 0.0F);
        // Heel, ball and toe tip of the foot's surface, from the ankle.
        for (const auto& [y, z] :
             {std::pair{-0.068F, -0.045F}, std::pair{-ANKLE_HEIGHT, 0.13F}, std::pair{-0.05F, 0.21F}}) {
            lowest = std::min(lowest, ankle + turnedY(leg.footPitch, y, z));
        }
    }
    return -lowest;
}

void SetLeg(Pose& pose, int upperLeg, int lowerLeg, int foot, const LegAngles& leg) {
    pose.euler[static_cast<std::size_t>(upperLeg)] = {-leg.hipFlex, 0.0F, 0.0F};
    pose.euler[static_cast<std::size_t>(lowerLeg)] = {leg.kneeFlex, 0.0F, 0.0F};
    // Cancels what thigh and shin have already turned, so the three pitches add up to footPitch.
    // For the idle leg, -3 + 5 + (0 + 3 - 5) = 0 and the sole is level. ContactHeight counts on
    // this.
    pose.euler[static_cast<std::size_t>(foot)] = {leg.footPitch + leg.hipFlex - leg.kneeFlex, 0.0F, 0.0F};
}

/// Arms hang slightly away from the body; `swing` is forward in degrees, `elbow` the bend.
void SetArms(Pose& pose, float leftSwing, float rightSwing, float leftElbow, float rightElbow, float spread) {
    // Forward is a negative turn about x, as for the thighs. The spread has opposite signs left
    // and right because both arms must move away from the body.
    pose.euler[leftUpperArm] = {-leftSwing, 0.0F, -spread};
    pose.euler[rightUpperArm] = {-rightSwing, 0.0F, spread};
    pose.euler[leftLowerArm] = {-leftElbow, 0.0F, 0.0F};
    pose.euler[rightLowerArm] = {-rightElbow, 0.0F, 0.0F};
    pose.euler[leftHand] = {-0.3F * leftElbow, 0.0F, 0.0F};
    pose.euler[rightHand] = {-0.3F * rightElbow, 0.0F, 0.0F};
}

/// Pelvis turn and tilt with the spine counter-turning, so that the head keeps looking ahead.
void SetTrunk(Pose& pose, float yaw, float roll, float lean) {
    // The factors of each angle add up to zero by the head: yaw 1 - 0.6 - 0.9 + 0.3 + 0.2, roll 1
    // - 0.7 - 0.3, lean 0.6 + 0.4 - 0.4 - 0.6. With a yaw of 4 the chest ends up at -2, against
    // the pelvis, and the head at 0. Change one factor and another has to make up for it.
    pose.euler[hips] = {0.0F, yaw, roll};
    pose.euler[spine] = {0.6F * lean, -0.6F * yaw, -0.7F * roll};
    pose.euler[chest] = {0.4F * lean, -0.9F * yaw, -0.3F * roll};
    pose.euler[neck] = {-0.4F * lean, 0.3F * yaw, 0.0F};
    pose.euler[head] = {-0.6F * lean, 0.2F * yaw, 0.0F};
}

Pose IdlePose(float phase) {
    Pose pose;
    const float breath = std::sin(TAU * phase);
    // Runs ahead of the breath by 0.7 radians, so sway and breathing don't peak together. Every
    // sine in this pose makes a whole number of turns per cycle, which the loop needs to close.
    const float shift = std::sin(TAU * phase + 0.7F);
    const LegAngles leg{3.0F, 5.0F, 0.0F};
    SetLeg(pose, leftUpperLeg, leftLowerLeg, leftFoot, leg);
    SetLeg(pose, rightUpperLeg, rightLowerLeg, rightFoot, leg);
    SetTrunk(pose, 0.0F, 1.5F * shift, 2.0F);
    // SetTrunk assigns the angles, so these additions have to come after it.
    pose.euler[chest].x += 1.2F * breath;
    pose.euler[head].y += 4.0F * std::sin(TAU * phase * 2.0F + 1.3F) * 0.5F;
    SetArms(pose, 3.0F + 1.5F * breath, 3.0F - 1.5F * breath, 10.0F, 10.0F, 7.0F);
    pose.euler[leftShoulder] = {0.0F, 0.0F, -1.0F * breath};
    pose.euler[rightShoulder] = {0.0F, 0.0F, 1.0F * breath};
    // Both legs keep the same slight bend throughout, so the height is constant, a little under a
    // millimetre below rest; just the sideways sway moves the hips.
    pose.hipsOffset = {0.012F * shift, ContactHeight(leg, leg) - HIP_JOINT_HEIGHT, 0.0F};
    return pose;
}

// The thigh goes from 32 degrees forward at phase 0 to 14 back at 0.5. The knee gives a little
// after the strike, up to 17 degrees, and folds to 60 at 0.72 to bring the foot forward. The foot
// stays level from 0.08 to 0.4, while it carries the body.
LegAngles WalkLeg(float phase) {
    // Phase 0: this leg's heel strikes the ground; toe-off near 0.6.
    return {9.0F + 23.0F * std::cos(TAU * phase),
            5.0F + 12.0F * Bump(phase, 0.13F, 0.13F) + 55.0F * Bump(phase, 0.72F, 0.22F),
            Curve<8>(phase, {{{0.0F, -8.0F},
                              {0.08F, 0.0F},
                              {0.4F, 0.0F},
                              {0.5F, 8.0F},
                              {0.62F, 25.0F},
                              {0.75F, 10.0F},
                              {0.9F, -5.0F},
                              {1.0F, -8.0F}}})};
}

Pose WalkPose(float phase) {
    Pose pose;
    const LegAngles left = WalkLeg(phase);
    // The same leg motion half a cycle later, so one function serves both sides. The phase goes
    // past 1 here, which all the parts of WalkLeg allow for.
    const LegAngles right = WalkLeg(phase + 0.5F);
    SetLeg(pose, leftUpperLeg, leftLowerLeg, leftFoot, left);
    SetLeg(pose, rightUpperLeg, rightLowerLeg, rightFoot, right);
    SetTrunk(pose, 4.0F * std::cos(TAU * phase), -3.0F * std::sin(TAU * phase), 3.0F);
    // Each arm swings with the opposite leg.
    const float leftSwing = -0.6F * (left.hipFlex - 9.0F);
    // Taking off 9, the middle of the hip's range, makes the swing even to front and back: 0.6 *
    // 23 = 13.8 degrees each way. At phase 0 the left leg is forward and the left arm 13.8 back.
    const float rightSwing = -0.6F * (right.hipFlex - 9.0F);
    SetArms(pose, leftSwing, rightSwing, 18.0F + 0.4F * leftSwing, 18.0F + 0.4F * rightSwing, 6.0F);
    // The height comes from the feet rather than from a curve of its own, so the lower foot
    // touches the ground at every key whatever angles are chosen above.
    pose.hipsOffset = {-0.015F * std::sin(TAU * phase), ContactHeight(left, right) - HIP_JOINT_HEIGHT, 0.0F};
    return pose;
}

// Three independent curves, each ending on the value it starts with so that strides join up. The
// knee folds to 100 degrees at 0.65, while the thigh is on its way to its foremost 42 at 0.88.
LegAngles RunLeg(float phase) {
    // Phase 0: foot strike; stance until about 0.38, then flight and swing.
    return {Curve<7>(phase, {{{0.0F, 30.0F},
                              {0.2F, 8.0F},
                              {0.42F, -14.0F},
                              {0.5F, -12.0F},
                              {0.7F, 25.0F},
                              {0.88F, 42.0F},
                              {1.0F, 30.0F}}}),
            Curve<6>(phase, {{{0.0F, 20.0F},
                              {0.15F, 38.0F},
                              {0.38F, 22.0F},
                              {0.65F, 100.0F},
                              {0.88F, 35.0F},
                              {1.0F, 20.0F}}}),
            Curve<7>(phase, {{{0.0F, -5.0F},
                              {0.15F, 0.0F},
                              {0.35F, 20.0F},
                              {0.45F, 35.0F},
                              {0.65F, 30.0F},
                              {0.85F, 0.0F},
                              {1.0F, -5.0F}}})};
}

Pose RunPose(float phase) {
    Pose pose;
    const LegAngles left = RunLeg(phase);
    const LegAngles right = RunLeg(phase + 0.5F);
    SetLeg(pose, leftUpperLeg, leftLowerLeg, leftFoot, left);
    SetLeg(pose, rightUpperLeg, rightLowerLeg, rightFoot, right);
    SetTrunk(pose, 6.0F * std::cos(TAU * (phase - 0.05F)), -2.5F * std::sin(TAU * phase), 10.0F);
    // 14 is midway between the hip's extremes of -14 and 42, so the arms swing 0.8 * 28 = 22.4
    // degrees either way, around elbows bent at about 85.
    const float leftSwing = -0.8F * (left.hipFlex - 14.0F);
    const float rightSwing = -0.8F * (right.hipFlex - 14.0F);
    SetArms(pose, leftSwing, rightSwing, 85.0F + 0.3F * leftSwing, 85.0F + 0.3F * rightSwing, 10.0F);
    // Both feet leave the ground between the strides.
    const float flight = 0.035F * (Bump(phase, 0.44F, 0.07F) + Bump(phase, 0.94F, 0.07F));
    // ContactHeight alone would keep one foot on the ground all the time; the two bumps, half a
    // cycle apart, lift the figure by up to 0.035 once per step.
    pose.hipsOffset = {-0.01F * std::sin(TAU * phase), ContactHeight(left, right) - HIP_JOINT_HEIGHT + flight,
                       0.0F};
    return pose;
}

// Samples `poseAt` at keys + 1 evenly spaced times, both ends included. `keys` must be above zero,
// as it divides the phase.
std::shared_ptr<const AnimationClip> MakeClip(const char* name, float length, int keys,
                                              Pose (*poseAt)(float)) {
    auto clip = std::make_shared<AnimationClip>(name, length, true);
    for (int i = 0; i <= keys; ++i) {
        const float phase = static_cast<float>(i) / static_cast<float>(keys);
        // The last key repeats the first exactly, so the loop has no seam.
        const Pose pose = poseAt(i == keys ? 0.0F : phase);
        const float time = i == keys ? length : length * phase;
        for (std::size_t b = 0; b < BONE_COUNT; ++b) {
            const Vec3& e = pose.euler[b];
            // Every bone gets a key, including those left at zero, so each clip states a full
            // pose.
            clip->AddRotationKey(BONES[b].name, time, Quat::Euler(e.x, e.y, e.z));
        }
        // The hips alone are moved; other bones just turn, which keeps limb lengths fixed. The key
        // holds the full local position, so the rest offset is added back.
        clip->AddPositionKey(BONES[hips].name, time, BONES[hips].offset + pose.hipsOffset);
    }
    return clip;
}

struct Motion {
    std::shared_ptr<const AnimationClip> idle;
    std::shared_ptr<const AnimationClip> walk;
    std::shared_ptr<const AnimationClip> run;
    std::shared_ptr<const AnimatorController> controller;
};

Motion MakeMotion() {
    Motion motion;
    // With an even number of keys, the half-cycle shift between the legs is a whole number of
    // keys, so both legs are sampled at the same points of their stride.
    motion.idle = MakeClip("Idle", ProceduralHumanoid::IDLE_CYCLE, 16, IdlePose);
    motion.walk = MakeClip("Walk", ProceduralHumanoid::WALK_CYCLE, 32, WalkPose);
    motion.run = MakeClip("Run", ProceduralHumanoid::RUN_CYCLE, 32, RunPose);

    auto controller = std::make_shared<AnimatorController>();
    controller->AddBool("isWalking");
    controller->AddBool("isRunning");
    const int idle = controller->AddState("Idle", motion.idle);
    const int walk = controller->AddState("Walk", motion.walk);
    const int run = controller->AddState("Run", motion.run);
    controller->SetDefaultState(idle);
    constexpr int ANY = AnimatorController::ANY_STATE;
    constexpr float FADE = ProceduralHumanoid::FADE_SECONDS;
    // For each combination of the two flags exactly one of these transitions has its conditions
    // met: running wins even if walking is set too, and idle needs both off. A new state has to
    // keep that up, or the outcome would depend on the order of the transitions.
    controller->AddTransition(ANY, run, {{"isRunning", true}}, FADE);
    controller->AddTransition(ANY, walk, {{"isWalking", true}, {"isRunning", false}}, FADE);
    controller->AddTransition(ANY, idle, {{"isWalking", false}, {"isRunning", false}}, FADE);
    motion.controller = std::move(controller);
    return motion;
}

// All figures get the same controller and clips. BonePoseBuffer groups figures by controller and
// ClipSampleCache compares clip pointers, so a copy per figure would lose the sharing of samples.
const Motion& GetMotion() {
    static const Motion motion = MakeMotion();
    return motion;
}

// Makes a new material on each call, so recolouring one figure's default material leaves other
// figures as they are.
std::shared_ptr<Material> DefaultMaterial(const char* name, const Rgba& color) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    return material;
}

}  // namespace

// The work is done in a callback that fills `parts` by reference, so `parts` is complete once
// scene.Build has run it.
ProceduralHumanoid::Parts ProceduralHumanoid::Build(Scene& scene, Node& root, const Options& options) {
    Parts parts;
    scene.Build([&] {
        std::array<Node*, BONE_COUNT> bones{};
        for (std::size_t b = 0; b < BONE_COUNT; ++b) {
            const BoneSpec& spec = BONES[b];
            Node* parent = spec.parent < 0 ? &root : bones[static_cast<std::size_t>(spec.parent)];
            bones[b] = &scene.CreateNode(spec.name, parent);
            bones[b]->SetLocalPosition(spec.offset);
        }
        // In enum order, because the vertex weights name their bones by that index. The bind poses
        // below must keep the same order.
        std::vector<NodeHandle> handles(bones.begin(), bones.end());
        // The renderers sit at the root's origin, so each bind pose is the bone's rest position.
        std::vector<BindPose> bindPoses;
        for (int b = 0; b < BONE_COUNT; ++b) {
            bindPoses.push_back({RestPosition(b), Quat::Identity(), Vec3::One()});
        }
        const Geometry& geometry = GetGeometry();
        const auto addSkin = [&](const char* name, const std::shared_ptr<const Mesh>& mesh,
                                 const std::shared_ptr<const std::vector<BoneWeight>>& weights,
                                 std::shared_ptr<Material> material) {
            auto& skin = scene.CreateNode(name, &root).AddComponent<SkinnedMeshRenderer>();
            skin.SetSharedMesh(mesh);
            skin.SetBoneWeights(weights);
            skin.SetBones(handles);
            skin.SetBindPoses(bindPoses);
            skin.SetSharedMaterial(std::move(material));
            return &skin;
        };
        // A material passed in the options is used as it is, so figures built with the same one
        // share it.
        parts.body = addSkin("Body", geometry.bodyMesh, geometry.bodyWeights,
                             options.bodyMaterial ? options.bodyMaterial
                                                  : DefaultMaterial("HumanoidBody", {0.56F, 0.62F, 0.70F}));
        parts.joints =
            addSkin("Joints", geometry.jointsMesh, geometry.jointsWeights,
                    options.jointsMaterial ? options.jointsMaterial
                                           : DefaultMaterial("HumanoidJoints", {0.20F, 0.22F, 0.26F}));
        parts.hips = bones[hips];
        // Added after the bones, so that they are all in place under the root when the controller
        // is set and the first pose evaluated.
        parts.animator = &root.AddComponent<Animator>();
        parts.animator->SetController(GetMotion().controller);
        // Stand in the first idle frame from the start rather than in the bind pose.
        parts.animator->Evaluate(0.0F);
    });
    return parts;
}

// Names come in enum order, parents before their children, in a new list on each call.
std::vector<std::string> ProceduralHumanoid::GetBoneNames() {
    std::vector<std::string> names;
    for (const BoneSpec& spec : BONES) {
        names.emplace_back(spec.name);
    }
    return names;
}

}  // namespace platform
