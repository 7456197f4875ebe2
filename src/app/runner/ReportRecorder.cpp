/*
 * Turns a running scene into report entries. Sample() compares what the scene shows with what was
 * last seen, appends an entry only on a change, and adds trajectory points on a fixed time grid.
 * Finish() then writes the end state together with the collected paths. Finish() appends to the
 * character, obstacle and arcade lists, so it must be called once, after the last Sample(). The
 * scene and the report are held by reference and must outlive the recorder.
 */
#include "app/runner/ReportRecorder.h"

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "content/DefaultScene.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/animation/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/TextLabel.h"
#include "rewind/GhostTrace.h"
#include "rewind/Rewindable.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

// Skips handles whose node is gone and nodes without a Character. The order is the manager's, and
// the trail selection's index counts in this list.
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

// Looks at the whole hierarchy, so a panel under an inactive parent counts as hidden.
bool IsShown(const platform::NodeHandle& panel) {
    const platform::Node* node = panel.Get();
    return node != nullptr && node->IsActiveInHierarchy();
}

std::string TextOf(const platform::TextLabel* label) {
    return label != nullptr ? label->text : std::string();
}

const char* LookOf(const Character& character) {
    const platform::Node* sphere = character.spherePart.Get();
    return sphere != nullptr && sphere->IsActiveSelf() ? "sphere" : "humanoid";
}

bool GhostsActive(const platform::Handle<GhostTrace>& trace) {
    const GhostTrace* ghosts = trace.Get();
    return ghosts != nullptr && ghosts->active;
}

std::int32_t GhostCount(const platform::Handle<GhostTrace>& trace) {
    const GhostTrace* ghosts = trace.Get();
    return ghosts != nullptr ? static_cast<std::int32_t>(ghosts->ghosts.size()) : 0;
}

// The first match wins: an enabled trail hides active ghosts, and humanoid ghosts come before
// sphere ones.
const char* TraceModeOf(const Character& character) {
    const platform::TrailRenderer* trail = character.trailRenderer.Get();
    if (trail != nullptr && trail->IsEnabled()) {
        return "trail";
    }
    if (GhostsActive(character.ghostTraceHumanoid)) {
        return "ghostHumanoid";
    }
    return GhostsActive(character.ghostTraceSphere) ? "ghostSphere" : "none";
}

/// The body's colour as drawn, its alpha the opacity.
platform::Rgba BodyColorOf(const Character& character) {
    const auto* body = character.GetNode().GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    // Without a body or a material the report gets a default Rgba.
    const platform::Material* material = body != nullptr ? body->GetDrawnMaterial() : nullptr;
    return material != nullptr ? material->color : platform::Rgba{};
}

}  // namespace

// Being close is not enough: a character still walking or running has not arrived. One without an
// animator counts as standing still.
bool ReportRecorder::HasArrived(const Character& character) {
    const platform::Animator* animator = character.animator.Get();
    const bool moving = animator != nullptr && (animator->GetBool(Character::IS_WALKING) ||
                                                animator->GetBool(Character::IS_RUNNING));
    return character.fleeing && character.closeToDestination && !moving;
}

bool ReportRecorder::AllArrived(const DefaultScene& scene) {
    const std::vector<Character*> characters = FinishedCharacters(scene);
    // With no characters the loop below would find nothing against it and report success at once.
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

bool ReportRecorder::Changed(Seen& seen, bool shown, const std::string& text) {
    // Must be worked out before `seen` is overwritten. Showing "A" gives true, "A" again false,
    // "B" true, hiding false, and "B" shown once more true, because the hidden state was
    // remembered.
    const bool appeared = shown && (!seen.shown || seen.text != text);
    seen.shown = shown;
    seen.text = text;
    return appeared;
}

void ReportRecorder::Sample(float now) {
    const StatusTextManager& status = *scene.statusTextManager;
    const std::string text = TextOf(status.text.Get());
    // The first sample always adds an entry, even for an empty text. Unlike the messages below,
    // the text is noted whether or not its panel is shown.
    if (!statusText.has_value() || *statusText != text) {
        statusText = text;
        report.statusTexts.push_back({now, text});
    }
    // Changed() runs on every sample, also while the panel is hidden, so that a repeated message
    // is noticed when it reappears.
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

    SampleVisibility(statusShown, "status", IsShown(status.canvas), now);
    SampleVisibility(menuShown, "menu", scene.uiManager != nullptr && IsShown(scene.uiManager->controllerUI),
                     now);
    SampleVisibility(timerShown, "timer", IsShown(status.timerParent), now);
    SampleTrailSelection(now);

    // Takes each grid point the frame has reached, so a long frame adds several with the same
    // position: a first sample at 0.25 s gives points at 0, 0.1 and 0.2. Multiplying a counter
    // avoids the drift of repeated addition. The tolerance covers float rounding: 0.7 as a float
    // is slightly below 7 × 0.1 and would otherwise miss its point.
    while (static_cast<double>(trajectorySamples) * TRAJECTORY_INTERVAL <= static_cast<double>(now) + 1e-6) {
        SampleTrajectories(static_cast<float>(static_cast<double>(trajectorySamples) * TRAJECTORY_INTERVAL));
        ++trajectorySamples;
    }
}

void ReportRecorder::SampleVisibility(std::optional<bool>& seen, const char* panel, bool shown, float now) {
    if (!seen.has_value() || *seen != shown) {
        seen = shown;
        report.visibility.push_back({now, panel, shown});
    }
}

void ReportRecorder::SampleTrailSelection(float now) {
    // Stays empty when nothing is selected, and also when the current rewindable belongs to none
    // of the listed characters.
    std::optional<int> selected;
    const Rewindable* current =
        scene.gameManager != nullptr ? scene.gameManager->currentRewindable.Get() : nullptr;
    if (current != nullptr) {
        const std::vector<Character*> characters = FinishedCharacters(scene);
        for (std::size_t i = 0; i < characters.size(); ++i) {
            if (characters[i]->rewindable.Get() == current) {
                selected = static_cast<int>(i);
            }
        }
    }
    // The outer optional tells "never sampled" from "nothing selected". A run that starts without
    // a selection gets no entry; choosing character 2 later adds 2, and clearing it adds an empty
    // selection.
    if (!trailSelected.has_value() ? current != nullptr : *trailSelected != selected) {
        report.trailSelections.push_back({now, selected});
    }
    trailSelected = selected;
}

// Finds the path by node identity and starts an empty one if there is none. Adding an entry can
// move the others, so the reference must be used before the next call.
std::vector<RunReport::TrajectoryPoint>& ReportRecorder::TrajectoryOf(platform::Node& character) {
    for (auto& [node, points] : trajectories) {
        if (node.Get() == &character) {
            return points;
        }
    }
    trajectories.emplace_back(platform::NodeHandle(character), std::vector<RunReport::TrajectoryPoint>{});
    return trajectories.back().second;
}

// `time` is the grid point's, not the frame's, so points of all characters share the same times. A
// character that appears later simply starts its path later.
void ReportRecorder::SampleTrajectories(float time) {
    // Only the characters there at the end are reported; the paths of removed ones would only pile up.
    std::erase_if(trajectories, [](const auto& entry) { return entry.first.Get() == nullptr; });
    for (const Character* character : FinishedCharacters(scene)) {
        platform::Node& node = character->GetNode();
        TrajectoryOf(node).push_back({time, node.GetPosition()});
    }
}

RunReport::CharacterRecord ReportRecorder::RecordOf(const Character& character) {
    platform::Node& node = character.GetNode();
    RunReport::CharacterRecord record;
    record.position = node.GetPosition();
    record.rotation = node.GetRotation();
    record.scale = node.GetLocalScale();
    record.arrived = HasArrived(character);
    record.look = LookOf(character);
    record.color = BodyColorOf(character);
    record.traceMode = TraceModeOf(character);
    // Without a Rewindable, `recording` and `snapshots` keep the record's defaults.
    if (const Rewindable* recorder = character.rewindable.Get()) {
        record.recording = recorder->GetRecording();
        record.snapshots = recorder->GetStateCount();
    }
    record.humanoidGhosts = GhostCount(character.ghostTraceHumanoid);
    record.sphereGhosts = GhostCount(character.ghostTraceSphere);
    // Copies the path. A character that was never sampled gets an empty one.
    record.trajectory = TrajectoryOf(node);
    return record;
}

void ReportRecorder::Finish() {
    for (const Character* character : FinishedCharacters(scene)) {
        report.characters.push_back(RecordOf(*character));
    }
    for (const platform::Node* obstacle : scene.obstacleManager->GetObstacles()) {
        report.obstacles.push_back(
            {obstacle->GetPosition(), obstacle->GetRotation(), obstacle->GetLocalScale()});
    }
    // Arcades are kept as handles, and those whose node is gone are left out.
    for (const platform::NodeHandle& handle : scene.obstacleManager->arcades) {
        if (const platform::Node* arcade = handle.Get()) {
            report.arcades.push_back({arcade->GetPosition(), arcade->GetRotation(), arcade->GetLocalScale()});
        }
    }
    if (scene.evacuationRecorder != nullptr) {
        // The report receives its own copy, so clearing the trajectories below leaves the
        // recorder's runs as they were.
        report.runs = scene.evacuationRecorder->GetRuns();
        for (EvacuationResults& run : report.runs) {
            for (PersonResult& person : run.people) {
                person.trajectory.clear();  // the characters' trajectories above show the paths
            }
        }
    }
    report.destinations = scene.characterManager->GetCurrentDestinations();
    report.fires = scene.fireManager->GetFirePositions();
}

}  // namespace roomevac
