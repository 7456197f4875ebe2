/*
 * Writes the status prompts, the timed messages and the elapsed-time panel into scene labels, and
 * skips a label or panel whose handle yields nothing. The Show methods set text and start timers,
 * and Update then counts the timers down, hiding expired messages and turning the pages of the
 * elapsed-time panel. ShowTimer and ShowNoWayOut both go through ShowTimerText, which brings the
 * panel up on page 0. The pages turn only while `egressShown` is set: ShowEgressPage sets it and
 * HideTimer clears it, so a new time alone does not remove the second page.
 */
#include "ui/StatusTextManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ManagerCollection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"

namespace roomevac {
namespace {

void SetNodeActive(const platform::NodeHandle& handle, bool active) {
    if (platform::Node* node = handle.Get()) {
        node->SetActive(active);
    }
}

/// Counts the panel's timer down, and hides the panel once the timer has run out.
void TickMessage(float& timer, const platform::NodeHandle& panel, float frameTime) {
    // The frame that uses up the timer still returns here, so the panel is hidden one Update
    // later. A duration of 0 hides it at the next Update.
    if (timer > 0.0F) {
        timer -= frameTime;
        return;
    }
    // A panel under a hidden parent is left as it is and gets hidden in the first Update after the
    // parent is shown again.
    if (platform::Node* node = panel.Get(); node != nullptr && node->IsActiveInHierarchy()) {
        node->SetActive(false);
    }
}

void ShowMessage(const platform::Handle<platform::TextLabel>& label, const platform::NodeHandle& panel,
                 const std::string& message) {
    if (platform::TextLabel* shown = label.Get()) {
        shown->text = message;
    }
    SetNodeActive(panel, true);
}

}  // namespace

void StatusTextManager::Awake() {
    ManagerCollection::statusTextManager = this;
}

void StatusTextManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::statusTextManager, this);
}

void StatusTextManager::Update() {
    UpdateMessageTimers();
    UpdateTimerPages();
}

void StatusTextManager::UpdateTimerPages() {
    const platform::Node* panel = timerParent.Get();
    // The page timer stands still while the panel is hidden, so a page does not use up its time
    // unseen.
    if (!egressShown || panel == nullptr || !panel->IsActiveInHierarchy()) {
        return;
    }
    timerPageTimer -= GetScene().GetFrameTime();
    if (timerPageTimer <= 0.0F) {
        // The second page's own active flag records which page is up; no page number is stored.
        // IsActiveSelf reads that flag without regard to the parents.
        const platform::Node* page = egressPage.Get();
        ShowTimerPage(page != nullptr && page->IsActiveSelf() ? 0 : 1);
    }
}

void StatusTextManager::ShowTimerPage(int page) {
    if (platform::Node* panel = timerParent.Get()) {
        if (auto* label = panel->GetComponentInChildren<platform::TextLabel>(true)) {
            label->GetNode().SetActive(page == 0);
        }
        // The time's backdrop would show through the second page.
        if (auto* backdrop = panel->GetComponent<platform::Image>()) {
            backdrop->SetEnabled(page == 0);
        }
    }
    SetNodeActive(egressPage, page == 1);
    timerPageTimer = timerPageDuration;
}

void StatusTextManager::UpdateMessageTimers() {
    const float frameTime = GetScene().GetFrameTime();
    TickMessage(errorMessageTimer, errorParent, frameTime);
    TickMessage(successMessageTimer, successParent, frameTime);
}

void StatusTextManager::SetText(const std::string& value) {
    if (platform::TextLabel* label = text.Get()) {
        label->text = value;
    }
}

void StatusTextManager::ShowAlignFloor() {
    SetText("Align floor");
}

void StatusTextManager::ShowObjectAlignPosition(int pos) {
    // `pos` counts from 0: 0 gives "1/3" and 2 gives "3/3".
    SetText("Object align position " + std::to_string(pos + 1) + "/3");
}

void StatusTextManager::ShowObjectAlignConfirm() {
    SetText("Execute object alignment");
}

void StatusTextManager::ShowObstaclePlacementPosition(int pos) {
    // Callers pass 0..3 only; anything else leaves the text as it is.
    if (pos >= 0 && static_cast<std::size_t>(pos) < obstacleTexts.size()) {
        SetText(obstacleTexts[static_cast<std::size_t>(pos)]);
    }
}

void StatusTextManager::ShowObstaclePlacementHeight() {
    SetText(obstacleTexts[3]);
}

void StatusTextManager::ShowObstacleEditMode() {
    SetText("Obstacle edit mode.\nLeft stick for movement, right stick for rotation.");
}

void StatusTextManager::ShowCharacterCreationMode() {
    SetText("Character creation mode");
}

void StatusTextManager::ShowCharacterEditMode() {
    SetText("Character edit mode.\nLeft stick for movement, right stick for rotation.");
}

void StatusTextManager::ShowTargetSelection() {
    SetText("A/X: new goal, B/Y: reset\nOption: start/stop rewind");
}

void StatusTextManager::ShowAnchorAlignmentPosition() {
    SetText("Set room anchor position");
}

void StatusTextManager::ShowAnchorAlignmentDone() {
    SetText("Room anchor\nDone, use menu to continue");
}

void StatusTextManager::SetVisibility(bool visible) {
    SetNodeActive(canvas, visible);
}

void StatusTextManager::SetRewindIndicatorVisibility(bool visible) {
    SetNodeActive(rewindIndicator, visible);
}

void StatusTextManager::ShowRewindMoment(std::optional<float> seconds) {
    platform::TextLabel* label = rewindMomentText.Get();
    if (label == nullptr) {
        return;
    }
    // The label's parent is switched so that whatever surrounds the text goes with it; a label
    // without a parent switches its own node.
    platform::Node* panel = label->GetNode().GetParent();
    (panel != nullptr ? *panel : label->GetNode()).SetActive(seconds.has_value());
    if (seconds.has_value()) {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "Rewind: %.2fs", static_cast<double>(*seconds));
        label->text = text.data();
    }
}

// With 12.5 seconds and 3 trapped the panel reads "Elapsed time:", "12.50s" and "3 people cannot
// reach an exit" on three lines; with 0 trapped the third line is left out.
void StatusTextManager::ShowTimer(float time, int trapped) {
    std::array<char, 64> seconds{};
    std::snprintf(seconds.data(), seconds.size(), "%.2f", static_cast<double>(time));
    std::string text = std::string("Elapsed time:\n") + seconds.data() + "s";
    if (trapped > 0) {
        text += "\n" + TrappedText(trapped);
    }
    ShowTimerText(text);
}

void StatusTextManager::ShowNoWayOut(int trapped) {
    ShowTimerText("Nobody can get out:\n" + TrappedText(trapped));
}

std::string StatusTextManager::TrappedText(int trapped) {
    return std::to_string(trapped) + (trapped == 1 ? " person cannot" : " people cannot") + " reach an exit";
}

void StatusTextManager::ShowTimerText(const std::string& text) {
    SetNodeActive(canvas, false);
    if (platform::Node* panel = timerParent.Get()) {
        // The panel is usually hidden when the time arrives, so its label is looked up among inactive nodes.
        if (auto* label = panel->GetComponentInChildren<platform::TextLabel>(true)) {
            label->text = text;
        }
        panel->SetActive(true);
    }
    // Page 1 may have left the time's label inactive, so page 0 is restored after the panel is
    // shown. This also restarts the page timer: each new time gets a full period before the page
    // turns.
    ShowTimerPage(0);
}

void StatusTextManager::HideTimer() {
    SetNodeActive(timerParent, false);
    egressShown = false;
    // Puts the label and backdrop back, so the panel does not reopen on the egress curve.
    ShowTimerPage(0);
}

// Tick positions are fractions of the axis, matching the scaled points. A run of 30 seconds with 8
// people gets "0", "15.0", "30.0" across and "0", "4", "8" upwards.
void StatusTextManager::SetEgressAxes(platform::LineChart& chart, float endTime, float everyone) {
    const auto number = [](float value, const char* format) {
        std::array<char, 32> text{};
        std::snprintf(text.data(), text.size(), format, static_cast<double>(value));
        return std::string(text.data());
    };
    chart.xLabel = "seconds since the start";
    chart.yLabel = "people out";
    chart.xTicks = {{0.0F, "0"}, {0.5F, number(endTime / 2.0F, "%.1f")}, {1.0F, number(endTime, "%.1f")}};
    chart.yTicks = {{0.0F, "0"}, {1.0F, number(everyone, "%.0f")}};
    // The middle tick needs a whole number of people and at least 4 of them: 5 would give 2.5 and
    // gets none, and neither does 2. Inserting at index 1 keeps the ticks in ascending order.
    if (const float half = everyone / 2.0F; everyone >= 4.0F && half == std::floor(half)) {
        chart.yTicks.insert(chart.yTicks.begin() + 1, {0.5F, number(half, "%.0f")});
    }
}

// `curve` must be in order of time, with the running count in `y`, because the last point supplies
// both maxima. An empty curve changes nothing, not even a page shown earlier.
void StatusTextManager::ShowEgressPage(const std::vector<platform::Vec2>& curve, int lastPersonId,
                                       float lastTime) {
    if (curve.empty()) {
        return;
    }
    if (platform::LineChart* chart = egressChart.Get()) {
        // A step for each arrival, scaled so that the last arrival reaches the upper right corner.
        const float endTime = std::max(curve.back().x, 0.001F);
        // The lower bounds keep the divisions below defined, for instance when the last arrival is
        // at time 0.
        const float everyone = std::max(curve.back().y, 1.0F);
        chart->points = {{0.0F, 0.0F}};
        float out = 0.0F;
        for (const platform::Vec2& point : curve) {
            // Each arrival adds the old count and then the new count at the same time, which draws
            // a vertical step. Arrivals (2, 1) and (4, 2) become (0, 0), (0.5, 0), (0.5, 0.5), (1,
            // 0.5), (1, 1).
            chart->points.push_back({point.x / endTime, out / everyone});
            out = point.y;
            chart->points.push_back({point.x / endTime, out / everyone});
        }
        SetEgressAxes(*chart, endTime, everyone);
    }
    if (platform::TextLabel* label = egressText.Get()) {
        std::array<char, 64> seconds{};
        std::snprintf(seconds.data(), seconds.size(), "%.2f", static_cast<double>(lastTime));
        label->text = "Last person out: " + std::to_string(lastPersonId) + " at " + seconds.data() + "s";
    }
    // The page shown now stays up for a full period; UpdateTimerPages makes the first turn.
    egressShown = true;
    timerPageTimer = timerPageDuration;
}

void StatusTextManager::ShowErrorMessage(const std::string& message) {
    ShowMessage(errorText, errorParent, message);
    // A new message restarts the full time. Success messages have their own timer and panel, so
    // both kinds can be up together.
    errorMessageTimer = messageDuration;
}

void StatusTextManager::ShowSuccessMessage(const std::string& message) {
    ShowMessage(successText, successParent, message);
    successMessageTimer = messageDuration;
}

}  // namespace roomevac
