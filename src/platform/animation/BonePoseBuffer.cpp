/*
 * Keeps the poses of many figures and samples them as late as possible. Figures with the same
 * controller, rest pose and track mapping form a type, whose poses lie in one array with a block
 * per figure. Request only records a key; the sampling is done by the frame step for the figures
 * still pending, or earlier for one figure when Poses or EditPoses needs its block. A figure also
 * remembers the key it shows and the state its block holds, which lets later requests skip work.
 */
#include "platform/animation/BonePoseBuffer.h"

#include <algorithm>
#include <array>

#include "platform/animation/AnimatorController.h"

namespace platform {
namespace {

// Figures that show one pose mostly come together (a crowd made at once, standing idle): the pass
// remembers this many of the poses it sampled last.
constexpr std::size_t SHARED_KEYS = 4;

}  // namespace

// Rest poses are compared by value, so figures bound in different poses get separate types. The
// slot holds indices rather than pointers because the vectors may move when they grow.
BonePoseBuffer::Slot BonePoseBuffer::Add(const std::shared_ptr<const AnimatorController>& controller,
                                         std::vector<BonePose> rest,
                                         std::vector<std::vector<int>> trackBones) {
    auto type = std::find_if(types.begin(), types.end(), [&](const Type& each) {
        return each.controller == controller && each.rest == rest && each.trackBones == trackBones;
    });
    if (type == types.end()) {
        Type& made = types.emplace_back();
        made.controller = controller;
        made.rest = std::move(rest);
        made.trackBones = std::move(trackBones);
        // Working space for the second state of a cross-fade, shared by the type's figures; it
        // needs one entry per bone.
        made.fade = made.rest;
        type = std::prev(types.end());
    }
    std::size_t index = type->figures.size();
    if (!type->freeSlots.empty()) {
        index = type->freeSlots.back();
        type->freeSlots.pop_back();
        // Clears the keys and flags of the slot's former figure; its block of poses already
        // exists.
        type->figures[index] = {};
    } else {
        type->figures.emplace_back();
        // Figures and blocks grow together: with 20 bones the third figure takes the array from 40
        // to 60 entries. Spans returned earlier for this type may dangle afterwards.
        type->poses.resize(type->poses.size() + type->Bones());
    }
    std::copy(type->rest.begin(), type->rest.end(), type->Block(index).begin());
    return {static_cast<std::size_t>(type - types.begin()), index};
}

// A slot must be removed only once, or it would be listed as free twice and handed to two figures.
void BonePoseBuffer::Remove(const Slot& slot) {
    if (slot.type >= types.size()) {
        return;
    }
    Type& type = types[slot.type];
    type.figures[slot.index].used = false;
    // Keeps SamplePending from sampling a slot that no figure uses.
    type.figures[slot.index].pending = false;
    type.freeSlots.push_back(slot.index);
}

bool BonePoseBuffer::Request(const Slot& slot, const PoseKey& key) {
    Figure& figure = types[slot.type].figures[slot.index];
    figure.asked = key;
    // Only the latest request counts: asking for another key and then again for the shown one
    // leaves nothing to sample.
    figure.pending = !(key == figure.shown);
    return figure.pending;
}

std::span<const BonePose> BonePoseBuffer::Poses(const Slot& slot) {
    Type& type = types[slot.type];
    if (type.figures[slot.index].pending) {
        Sample(type, slot.index);
    }
    return type.Block(slot.index);
}

std::span<BonePose> BonePoseBuffer::EditPoses(const Slot& slot) {
    Type& type = types[slot.type];
    Figure& figure = type.figures[slot.index];
    // A pending pose is sampled first; done later, it would overwrite the caller's edit.
    if (figure.pending) {
        Sample(type, slot.index);
    }
    // An edited block matches no key and no state. Clearing both makes the next sample start from
    // the rest pose, which also undoes edits to bones the clip does not animate.
    figure.shown = {};
    figure.heldState = -1;
    return type.Block(slot.index);
}

void BonePoseBuffer::SamplePending() {
    for (Type& type : types) {
        std::array<std::size_t, SHARED_KEYS> recent{};
        std::size_t sampled = 0;
        for (std::size_t index = 0; index < type.figures.size(); ++index) {
            Figure& figure = type.figures[index];
            if (!figure.pending) {
                continue;
            }
            // Until SHARED_KEYS poses are sampled, only the filled front part of recent is
            // searched.
            const auto remembered =
                recent.begin() + static_cast<std::ptrdiff_t>(std::min(sampled, SHARED_KEYS));
            const auto same = std::find_if(recent.begin(), remembered, [&](std::size_t other) {
                return type.figures[other].shown == figure.asked;
            });
            if (same != remembered) {
                const std::span<BonePose> from = type.Block(*same);
                std::copy(from.begin(), from.end(), type.Block(index).begin());
                // The held state goes with the copied values; it is -1 when they came from a
                // blend.
                figure.heldState = type.figures[*same].heldState;
                figure.shown = figure.asked;
                figure.pending = false;
                continue;
            }
            Sample(type, index);
            // The oldest entry is replaced: the fifth sampled pose goes to index 4 % 4 = 0. Copied
            // poses are not entered.
            recent[sampled++ % SHARED_KEYS] = index;
        }
    }
}

void BonePoseBuffer::FrameStep(Scene& /*scene*/) {
    SamplePending();
}

void BonePoseBuffer::Sample(Type& type, std::size_t index) {
    Figure& figure = type.figures[index];
    const PoseKey& key = figure.asked;
    const std::span<BonePose> block = type.Block(index);
    // A negative state leaves the block as it is, though the key still counts as shown.
    if (key.state >= 0) {
        SampleState(type, key.state, key.time, block, figure.heldState);
        if (key.nextState >= 0) {
            // The fade space tracks its own held state, so successive figures fading into one
            // state copy the rest pose into it once.
            SampleState(type, key.nextState, key.nextTime, type.fade, type.fadeState);
            for (std::size_t i = 0; i < block.size(); ++i) {
                block[i] = BonePose::Blend(block[i], type.fade[i], key.weight);
            }
            // The blend has also changed bones that the first state's clip leaves alone, so the
            // block no longer holds that state.
            figure.heldState = -1;
        }
    }
    figure.shown = key;
    figure.pending = false;
}

void BonePoseBuffer::SampleState(const Type& type, int state, float time, std::span<BonePose> out,
                                 int& held) {
    // A clip writes the same values at every sample: what it leaves alone is still the rest pose when
    // the block last held this state and no blend has touched it since.
    if (held != state) {
        std::copy(type.rest.begin(), type.rest.end(), out.begin());
        held = state;
    }
    const auto& played = type.controller->GetStates()[static_cast<std::size_t>(state)];
    // Without a clip the rest pose copied above is the result.
    if (!played.clip) {
        return;
    }
    const std::vector<BonePose>& sampled = clips.Sample(played.clip, time);
    // What the clip animates, and nothing else, as sampling each track into its bone would write.
    const auto& tracks = played.clip->GetTracks();
    const std::vector<int>& bones = type.trackBones[static_cast<std::size_t>(state)];
    for (std::size_t track = 0; track < bones.size(); ++track) {
        // This track's bone is not in the skeleton.
        if (bones[track] < 0) {
            continue;
        }
        BonePose& bone = out[static_cast<std::size_t>(bones[track])];
        // A track without position keys has no sampled position to offer, so the bone keeps its
        // rest position; rotations work alike.
        if (!tracks[track].positions.empty()) {
            bone.position = sampled[track].position;
        }
        if (!tracks[track].rotations.empty()) {
            bone.rotation = sampled[track].rotation;
        }
    }
}

}  // namespace platform
