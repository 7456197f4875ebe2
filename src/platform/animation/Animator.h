#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/animation/BonePoseBuffer.h"
#include "platform/animation/Skeleton.h"
#include "platform/math/BonePose.h"
#include "platform/render/SkeletonPose.h"
#include "platform/scene/Component.h"
#include "platform/scene/DeferredPose.h"

namespace platform {

class AnimatorController;

/// Plays an AnimatorController on the bones below its node. It has one layer, layer 0. Each frame
/// step it takes the first transition whose conditions hold, advances the playing state (and the
/// state it fades into) by frame time x speed x state speed / clip length cycles, and poses the bones.
/// A disabled animator keeps its pose, its state and its parameters.
///
/// The pose lives in the scene's BonePoseBuffer, sampled there with every other figure's once a frame;
/// the bone nodes take it only when something reads or writes one of them. Skinned meshes below the
/// node whose bones are the skeleton's, in its order, read the pose from the animator. A bone set from
/// outside shows as set until the animator next poses it; after moving bones to other parents, set the
/// controller again.
class Animator : public Component, public SkeletonPose, private DeferredPose {
public:
    /// What layer 0 is playing.
    struct StateInfo {
        std::uint32_t shortNameHash = 0;  ///< StringToHash of the state's name.
        float normalizedTime = 0.0F;      ///< Cycles played since the state began; may exceed 1.
        float length = 0.0F;              ///< Clip length in seconds (0 without a clip).
    };

    /// Stable 32-bit hash of a state name (FNV-1a).
    static constexpr std::uint32_t StringToHash(std::string_view name) {
        std::uint32_t hash = 2166136261U;
        for (const char c : name) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619U;
        }
        return hash;
    }

    /// Starts the controller's default state at time 0 with default parameters; bones are looked up
    /// below this node when the animator next poses them.
    void SetController(std::shared_ptr<const AnimatorController> value);
    [[nodiscard]] const std::shared_ptr<const AnimatorController>& GetController() const {
        return controller;
    }
    ~Animator() override;
    Animator() = default;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    /// Unknown parameters are ignored with a warning.
    void SetBool(std::string_view name, bool value);
    [[nodiscard]] bool GetBool(std::string_view name) const;

    /// During a cross-fade this is the state being left; GetNextStateInfo gives the one entered.
    [[nodiscard]] StateInfo GetCurrentStateInfo(int layer = 0) const;
    [[nodiscard]] StateInfo GetNextStateInfo(int layer = 0) const;
    [[nodiscard]] bool IsInTransition(int layer = 0) const;

    /// Jumps to the state at `normalizedTime`, ending any cross-fade; the pose follows at once when
    /// the animator is active. Layer -1 means the layer that has the state, i.e. 0. Unknown states and
    /// layers are ignored with a warning.
    void Play(std::uint32_t stateHash, int layer = 0, float normalizedTime = 0.0F);
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0F) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }

    /// Playback rate; 0 freezes the pose. Non-finite values are ignored.
    void SetSpeed(float value);
    [[nodiscard]] float GetSpeed() const { return speed; }

    /// One animator step of `deltaSeconds` (before speed): transitions, time, pose. The frame step
    /// calls it with the scene's frame time.
    void Evaluate(float deltaSeconds);

    // The pose, one entry per bone of the skeleton (the bones the clips name, as first named).
    [[nodiscard]] const Node& GetPoseRoot() const override { return GetNode(); }
    [[nodiscard]] const std::vector<NodeHandle>& GetPoseBones() const override { return skeleton.GetBones(); }
    [[nodiscard]] std::span<const int> GetPoseParents() const override { return parents; }
    [[nodiscard]] std::span<const Vec3> GetPoseScales() const override { return scales; }
    /// Empty until the animator has bound its bones.
    [[nodiscard]] std::span<const BonePose> GetPoses() const override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Playing {
        int state = -1;
        double normalizedTime = 0.0;
    };

    std::shared_ptr<const AnimatorController> controller;
    std::vector<bool> parameters;  ///< One per controller parameter.
    float speed = 1.0F;
    Playing current;
    Playing next;              ///< The state faded into; state -1 without a cross-fade.
    float fadeElapsed = 0.0F;  ///< Seconds of animator time into the cross-fade.
    float fadeDuration = 0.0F;

    bool bound = false;
    Skeleton skeleton;
    std::vector<int> parents;  ///< Of each bone, its parent bone, or -1 (see GetPoseParents).
    std::vector<Vec3> scales;
    BonePoseBuffer* poseBuffer = nullptr;  ///< The scene's, found when binding.
    BonePoseBuffer::Slot poseSlot;
    bool nodesBehind = false;  ///< The bone nodes have not taken the latest pose asked for.

    void Bind();
    /// Writes the last pose into the bones and lets them go.
    void Unbind();
    /// Skinned meshes below that bend with these bones read them from here.
    void OfferPose();
    void TakeTransitions();
    void StartFade(int state, float duration);
    void Advance(Playing& playing, double animatorSeconds) const;
    /// Asks the pose buffer for the pose of the present state, time and fade.
    void ApplyPose();
    [[nodiscard]] PoseKey CurrentKey() const;
    [[nodiscard]] float ClipTimeOf(const Playing& playing) const;
    void WritePendingPoses() override;
    void TakeWrittenPose(const Node& node) override;
    [[nodiscard]] StateInfo InfoOf(const Playing& playing) const;
    [[nodiscard]] float FadeWeight() const;
    [[nodiscard]] bool CheckLayer(int layer, std::string_view operation) const;
};

}  // namespace platform
