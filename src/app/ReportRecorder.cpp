/*
 * Collects what a scripted run shows and where its characters go, and puts it into a run report.
 * Sample is called as the run proceeds and compares the status texts, messages and timer with what
 * it saw last, so only changes are recorded. It also adds trajectory points at a fixed interval of
 * game time. Finish then copies the final state of the scene and the paths gathered so far.
 */
#include "app/ReportRecorder.h"

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/animation/Animator.h"
#include "platform/ui/TextLabel.h"
#include "scene/DefaultScene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

// Handles whose node is gone, and nodes without a Character, are skipped, so the result can be
// shorter than the manager's list. The pointers are for use at once, not for keeping.
std::vector<Character*> FinishedCharacters(const DefaultScene& scene) {
    std::vector<Character*> found;
    for (const platform::NodeHandle& node : scene.characterManager->characters) {
        if (const platform::Node* n = node.Get()) {
            if (Character* character = n->GetComponent<Character>()) {
                found.push_back(character);
            }
        }
    }
    return found;
}

bool IsShown(const platform::NodeHandle& panel) {
    const platform::Node* node = panel.Get();
    return node != nullptr && node->IsActiveInHierarchy();
}

std::string TextOf(const platform::TextLabel* label) {
    return label != nullptr ? label->text : std::string();
}

}  // namespace

// Being near the destination is not enough: the character must also be fleeing and have stopped
// both walking and running. One without an animator counts as standing still.
bool ReportRecorder::HasArrived(const Character& character) {
    const platform::Animator* animator = character.animator.Get();
    const bool moving = animator != nullptr && (animator->GetBool(Character::IS_WALKING) ||
                                                animator->GetBool(Character::IS_RUNNING));
    return character.fleeing && character.closeToDestination && !moving;
}

bool ReportRecorder::AllArrived(const DefaultScene& scene) {
    const std::vector<Character*> characters = FinishedCharacters(scene);
    // Without this test an empty scene would pass the loop and count as arrived.
    if (characters.empty()) {
        return false;
    }
    for (const Character* character : characters) {
        if (!HasArrived(*character)) {
            return false;
        }
    }
    return true;
}

// A text counts as new when its panel comes into view or its words change while it is in view. The
// same message hidden and shown again is therefore reported twice, provided a sample fell in
// between. What was seen is stored even while hidden, so this has to run on every sample.
bool ReportRecorder::Changed(Seen& seen, bool shown, const std::string& text) {
    const bool appeared = shown && (!seen.shown || seen.text != text);
    seen.shown = shown;
    seen.text = text;
    return appeared;
}

void ReportRecorder::Sample(float now) {
    const StatusTextManager& status = *scene.statusTextManager;
    const std::string text = TextOf(status.text.Get());
    // The first sample records the status text even when it is empty, because nothing has been
    // stored to compare it with.
    if (!statusText.has_value() || *statusText != text) {
        statusText = text;
        report.statusTexts.push_back({now, text});
    }
    if (const std::string errorText = TextOf(status.errorText.Get());
        Changed(error, IsShown(status.errorParent), errorText)) {
        report.messages.push_back({now, "error", errorText});
    }
    if (const std::string successText = TextOf(status.successText.Get());
        Changed(success, IsShown(status.successParent), successText)) {
        report.messages.push_back({now, "success", successText});
    }
    const platform::Node* timerPanel = status.timerParent.Get();
    const platform::TextLabel* timerLabel =
        timerPanel != nullptr ? timerPanel->GetComponentInChildren<platform::TextLabel>(true) : nullptr;
    if (const std::string timerText = TextOf(timerLabel);
        Changed(timer, IsShown(status.timerParent), timerText)) {
        report.timerTexts.push_back({now, timerText});
    }

    // Due times are the sample count times the interval, so rounding does not build up. With an
    // interval of 0.1, count 3 is due at 0.3, and the small tolerance still accepts a clock at
    // 0.2999995. A frame that spans several intervals adds the same position several times, which
    // keeps the points evenly spaced in time.
    while (static_cast<double>(trajectorySamples) * TRAJECTORY_INTERVAL <= static_cast<double>(now) + 1e-6) {
        SampleTrajectories();
        ++trajectorySamples;
    }
}

std::vector<platform::Vec3>& ReportRecorder::TrajectoryOf(platform::Node& character) {
    for (auto& [node, points] : trajectories) {
        if (node.Get() == &character) {
            return points;
        }
    }
    // A character met for the first time starts an empty list. The reference returned should be
    // used at once, since adding or erasing entries may move the lists.
    trajectories.emplace_back(platform::NodeHandle(character), std::vector<platform::Vec3>{});
    return trajectories.back().second;
}

void ReportRecorder::SampleTrajectories() {
    // Only the characters there at the end are reported; the paths of removed ones would only pile up.
    std::erase_if(trajectories, [](const auto& entry) { return entry.first.Get() == nullptr; });
    for (const Character* character : FinishedCharacters(scene)) {
        platform::Node& node = character->GetNode();
        TrajectoryOf(node).push_back(node.GetPosition());
    }
}

// Meant to be called once, at the end: characters and obstacles are appended, so a second call
// would list them twice, while destinations and fires are replaced.
void ReportRecorder::Finish() {
    for (const Character* character : FinishedCharacters(scene)) {
        platform::Node& node = character->GetNode();
        report.characters.push_back({node.GetPosition(), HasArrived(*character), TrajectoryOf(node)});
    }
    for (const platform::Node* obstacle : scene.obstacleManager->GetObstacles()) {
        report.obstacles.push_back(
            {obstacle->GetPosition(), obstacle->GetRotation(), obstacle->GetLocalScale()});
    }
    report.destinations = scene.characterManager->GetCurrentDestinations();
    report.fires = scene.fireManager->GetFirePositions();
}

}  // namespace roomevac
