#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/animation/ClipSampleCache.h"
#include "platform/math/BonePose.h"
#include "platform/scene/SceneSystem.h"

namespace platform {

class AnimatorController;

/// What an animator shows: a state at a clip time, faded into another by a weight. Figures of one type
/// with equal keys show the same pose.
struct PoseKey {
    int state = -2;  ///< -2: nothing asked for yet.
    float time = 0.0F;
    int nextState = -1;  ///< -1: no fade shows.
    float nextTime = 0.0F;
    float weight = 0.0F;
    constexpr bool operator==(const PoseKey&) const = default;
};

/// The bone poses of a scene's animated figures: one contiguous block of local poses per figure type
/// (figures that play one controller on skeletons bound alike), a slot in it per figure. Animators ask
/// for poses; the frame step samples every figure whose pose is asked for in one pass, type by type,
/// and figures that show the same key as one sampled just before take a copy of it.
class BonePoseBuffer : public SceneSystem {
public:
    struct Slot {
        std::size_t type = std::numeric_limits<std::size_t>::max();
        std::size_t index = 0;
    };

    /// A slot for a figure whose animator plays `controller`, with `rest` as the poses of what its
    /// clips leave alone and `trackBones` the bone of each clip track of each state (-1: none).
    Slot Add(const std::shared_ptr<const AnimatorController>& controller, std::vector<BonePose> rest,
             std::vector<std::vector<int>> trackBones);
    void Remove(const Slot& slot);

    /// Asks for the figure to show `key`; true when that differs from what it shows.
    bool Request(const Slot& slot, const PoseKey& key);
    /// The figure's poses as last asked for, sampled now if the pass has not reached them yet; valid
    /// until the buffer next changes.
    std::span<const BonePose> Poses(const Slot& slot);
    /// The figure's poses to change by hand: it shows no key of its animator's until it is asked for one.
    std::span<BonePose> EditPoses(const Slot& slot);

    /// Samples every figure whose pose has been asked for since it was last sampled.
    void SamplePending();
    void FrameStep(Scene& scene) override;

private:
    struct Figure {
        PoseKey asked;
        PoseKey shown;
        int heldState = -1;  ///< The one state whose values the block holds unblended, or -1.
        bool pending = false;
        bool used = true;
    };
    struct Type {
        std::shared_ptr<const AnimatorController> controller;
        std::vector<BonePose> rest;
        std::vector<std::vector<int>> trackBones;
        std::vector<Figure> figures;
        std::vector<BonePose> poses;  ///< figures x bones, figure by figure.
        std::vector<std::size_t> freeSlots;
        std::vector<BonePose> fade;  ///< Scratch for the state faded into.
        int fadeState = -1;
        [[nodiscard]] std::size_t Bones() const { return rest.size(); }
        [[nodiscard]] std::span<BonePose> Block(std::size_t index) {
            return {poses.data() + index * Bones(), Bones()};
        }
    };

    std::vector<Type> types;
    ClipSampleCache clips;

    void Sample(Type& type, std::size_t index);
    void SampleState(const Type& type, int state, float time, std::span<BonePose> out, int& held);
};

}  // namespace platform
