/*
 * Passes the values of the menu's controls on to the character, save/load, game and status text
 * managers, and writes the results back into labels, tabs and buttons. Opening the save/load page
 * fills the file list and starts the anchor alignment; in save mode Continue stays disabled until
 * OnSaveLoadAnchorCompleted. SaveLoadContinue then saves or loads the selected name and leaves the
 * page through SetSaveLoadVisibility. `loadingNotSaving` and the first entry of the list must
 * change together, since SaveLoadContinue reads the mode from that entry, not from the flag.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "persistence/SaveLoadManager.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

// This accessor and the three below dereference the registered pointer without a test, so the
// manager must be registered before a handler uses it. Code that has to work without a character
// manager reads the pointer itself, as ShowMovedPeopleNote does.
CharacterManager& Characters() {
    return *ManagerCollection::characterManager;
}
StatusTextManager& StatusText() {
    return *ManagerCollection::statusTextManager;
}
GameManager& Game() {
    return *ManagerCollection::gameManager;
}
SaveLoadManager& SaveLoad() {
    return *ManagerCollection::saveLoadManager;
}

void SetNodeActive(const platform::NodeHandle& handle, bool active) {
    if (platform::Node* node = handle.Get()) {
        node->SetActive(active);
    }
}

void SetLabelText(const platform::Handle<platform::TextLabel>& label, std::string value) {
    if (platform::TextLabel* shown = label.Get()) {
        shown->text = std::move(value);
    }
}

void SetLabelShown(const platform::Handle<platform::TextLabel>& label, bool shown) {
    if (platform::TextLabel* shownLabel = label.Get()) {
        shownLabel->GetNode().SetActive(shown);
    }
}

// A missing slider counts as 0, which the transparency handlers turn into full opacity.
float SliderValue(const platform::Handle<platform::Slider>& slider) {
    const platform::Slider* control = slider.Get();
    return control != nullptr ? control->GetValue() : 0.0F;
}

void SetSliderValue(const platform::Handle<platform::Slider>& slider, float value) {
    if (platform::Slider* control = slider.Get()) {
        control->SetValue(value);
    }
}

/// `seconds` with exactly one digit after the decimal point, halves rounded away from zero.
std::string OneDecimal(float seconds) {
    // A float times 10 is exact in double, so the rounding sees the value itself.
    const double tenthsExact = static_cast<double>(seconds) * 10.0;
    // llround has no defined result for infinities, NaN or values beyond long long, so these are
    // left to snprintf. The largest float has 39 digits before the point, which fits the buffer.
    if (!std::isfinite(tenthsExact) || std::abs(tenthsExact) > 1e15) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(seconds));
        return buffer;
    }
    // 0.25 becomes 2.5 tenths, rounds to 3 and reads "0.3"; printf's "%.1f" would usually round
    // this tie to the even digit, "0.2".
    const long long tenths = std::llround(tenthsExact);
    const long long magnitude = std::llabs(tenths);
    char buffer[32];
    // The sign is written separately because dividing loses it for small values: -3 tenths has a
    // whole part of 0 but must read "-0.3". A value that rounds to 0 tenths gets no minus sign.
    std::snprintf(buffer, sizeof buffer, "%s%lld.%lld", tenths < 0 ? "-" : "", magnitude / 10,
                  magnitude % 10);
    return buffer;
}

}  // namespace

void UIManager::Awake() {
    ManagerCollection::uiManager = this;
}

void UIManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::uiManager, this);
}

void UIManager::Start() {
    FillFileList();
    Characters().HandleOpacityInput(1.0F);
}

void UIManager::FillFileList() {
    platform::Dropdown* list = fileNameDropdown.Get();
    if (list == nullptr) {
        return;
    }
    list->ClearOptions();
    if (!loadingNotSaving) {
        list->AddOptions({SaveLoadManager::CREATE_NEW_FILE});
    }
    list->AddOptions(SaveLoad().GetExistingSaveFileNames());
    const auto count = static_cast<int>(list->GetOptions().size());
    // The new list may be shorter than the old selection: index 3 with 3 entries becomes 2, and an
    // empty list gives 0. The change is made without notifying the dropdown's handler.
    if (list->GetValue() >= count) {
        list->SetValueWithoutNotify(std::max(count - 1, 0));
    }
    list->RefreshShownValue();
}

void UIManager::SetVisibility(bool visible) {
    SetNodeActive(controllerUI, visible);
    SetNodeActive(rayInteractor, visible);
    // The menu and the status text are never shown together.
    StatusText().SetVisibility(!visible);
}

// Look of the characters.

void UIManager::OnToggleHumanoidVisualization(bool active) {
    SetNodeActive(humanoidSettingsTab, active);
    // Switching a look off only hides its tab; the characters change when the other look is
    // switched on.
    if (active) {
        Characters().SetVisualizationMode(Character::VisualizationMode::humanoid);
        // Both looks feed the same opacity input but keep separate sliders, so the chosen look's
        // own slider value has to be applied again here.
        OnHumanoidTransparencyChanged(SliderValue(humanoidTransparencySlider));
    }
}

void UIManager::OnToggleSphereVisualization(bool active) {
    SetNodeActive(sphereSettingsTab, active);
    if (active) {
        Characters().SetVisualizationMode(Character::VisualizationMode::sphere);
        OnSphereTransparencyChanged(SliderValue(sphereTransparencySlider));
    }
}

void UIManager::OnHumanoidTransparencyChanged(float transparency) {
    Characters().HandleOpacityInput(1.0F - transparency);
    SetLabelText(humanoidTransparencyText, FloatToPercentage(transparency));
}

void UIManager::OnSphereTransparencyChanged(float transparency) {
    Characters().HandleOpacityInput(1.0F - transparency);
    SetLabelText(sphereTransparencyText, FloatToPercentage(transparency));
}

// Traces.

void UIManager::OnToggleTrailTrace(bool active) {
    OnToggleTrace(Character::TraceMode::trail, active);
}

void UIManager::OnToggleHumanoidGhostTrace(bool active) {
    OnToggleTrace(Character::TraceMode::ghostHumanoid, active);
}

void UIManager::OnToggleSphereGhostTrace(bool active) {
    OnToggleTrace(Character::TraceMode::ghostSphere, active);
}

void UIManager::OnToggleTrace(Character::TraceMode trace, bool active) {
    SetNodeActive(traceSettingsTab, active);
    if (!active) {
        // Turning a trace off only hides its controls; the characters keep the mode.
        return;
    }
    CharacterManager& characters = Characters();
    // The slider handlers pass no trace mode along, so the mode is chosen before either slider
    // moves.
    characters.SetTraceMode(trace);
    // A slider whose value changes notifies its handler, which applies the value and updates its label.
    SetSliderValue(traceLengthSlider, characters.GetTraceLengthSetting(trace));
    SetSliderValue(traceTransparencySlider, characters.GetTraceTransparencySetting(trace));
}

void UIManager::OnTraceLengthChanged(float length) {
    const float seconds = Characters().SetTraceLength(length);
    // The slider value decides, not the returned seconds.
    SetLabelText(traceLengthText, length == 1.0F ? std::string("infinite") : OneDecimal(seconds) + "s");
}

void UIManager::OnTraceTransparencyChanged(float transparency) {
    Characters().SetTraceTransparency(transparency);
    SetLabelText(traceTransparencyText, FloatToPercentage(transparency));
}

std::string UIManager::FloatToPercentage(float val) {
    const float scaled = val * 100.0F;
    // Clamped so that the conversion is defined for any value; the sliders stay within 0..1.
    const float clamped = std::isnan(scaled) ? 0.0F : std::clamp(scaled, -1e9F, 1e9F);
    // The cast drops the fraction, so 0.999 shows as "99%"; NaN shows as "0%".
    return std::to_string(static_cast<std::int64_t>(clamped)) + "%";
}

// Save/load page.

void UIManager::SetContinueInteractable(bool interactable) {
    if (platform::Button* button = saveLoadContinueButton.Get()) {
        button->interactable = interactable;
    }
}

// Both ways of leaving, by the page's own control or after Continue, end in the same cancel and
// return to creation mode.
void UIManager::SetSaveLoadVisibility(bool visible) {
    SetNodeActive(saveLoadPage, visible);
    SetNodeActive(mainSettingsPage, !visible);
    if (visible) {
        // Files saved since the page was last open belong in the list.
        FillFileList();
        // In save mode Continue waits for the new anchor.
        SetContinueInteractable(loadingNotSaving);
        SaveLoad().RestartAnchorAlignment();
        StatusText().ShowAnchorAlignmentPosition();
        SetLabelShown(saveLoadInstructions, !loadingNotSaving);
        ShowMovedPeopleNote();
        return;
    }
    SaveLoad().OnCancel();
    Game().SetCreationMode(true);
}

void UIManager::OnToggleSaveLoadMode(bool load) {
    loadingNotSaving = load;
    platform::Dropdown* list = fileNameDropdown.Get();
    if (load) {
        if (list != nullptr) {
            // This removes whatever heads the list, so a second call with true in a row would drop
            // a save file instead of the new-file entry.
            list->RemoveOption(0);
        }
        SaveLoad().SkipAnchorAlignment();
    } else {
        if (list != nullptr) {
            list->InsertOption(0, SaveLoadManager::CREATE_NEW_FILE);
        }
        SaveLoad().RestartAnchorAlignment();
    }
    if (list != nullptr) {
        list->RefreshShownValue();
    }
    SetLabelShown(saveLoadInstructions, !load);
    ShowMovedPeopleNote();
    // Save mode disables Continue again even if an anchor was completed earlier, because the
    // alignment has just been restarted.
    SetContinueInteractable(load);
}

void UIManager::ShowMovedPeopleNote() {
    // The note is worked out only when the page opens, when the mode changes and after a reset; it
    // does not follow people who move in between.
    SetNodeActive(movedPeopleNote, !loadingNotSaving && ManagerCollection::characterManager != nullptr &&
                                       ManagerCollection::characterManager->GetAnyoneAwayFromStart());
}

void UIManager::OnBackToStartingPlaces() {
    if (CharacterManager* characters = ManagerCollection::characterManager) {
        characters->ResetCharacters();
    }
    // Asks again after the reset, so the note goes away once nobody is away from the start.
    ShowMovedPeopleNote();
}

void UIManager::OnSaveLoadAnchorCompleted() {
    SetContinueInteractable(true);
}

void UIManager::SaveLoadContinue() {
    platform::Dropdown* list = fileNameDropdown.Get();
    if (list == nullptr || list->GetOptions().empty()) {
        return;
    }
    const auto count = static_cast<int>(list->GetOptions().size());
    // Removing the first entry may leave the selection past the end.
    if (list->GetValue() >= count) {
        list->SetValueWithoutNotify(count - 1);
    }
    // The clamp also catches a negative index, which would turn into a huge `std::size_t`. The
    // name is copied, so the save or load does not depend on the list staying unchanged.
    const std::string selected =
        list->GetOptions()[static_cast<std::size_t>(std::clamp(list->GetValue(), 0, count - 1))];
    // The new-file entry heads the list exactly in save mode; saving to it makes a new file.
    if (list->GetOptions().front() == SaveLoadManager::CREATE_NEW_FILE) {
        // An existing file chosen in save mode also comes here, and SaveData receives that file's
        // name.
        SaveLoad().SaveData(selected);
    } else {
        SaveLoad().LoadData(selected);
    }
    // The page closes after the call without checking for a result.
    SetSaveLoadVisibility(false);
}

}  // namespace roomevac
