#pragma once

#include <string>

#include "characters/Character.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {

/// The menu held on the controller: a settings page with the look of the characters and their trace,
/// and a save/load page with a mode switch, the list of save files and Continue. Each control of the
/// menu calls one handler with its new value; the settings live in CharacterManager and the saving and
/// loading in SaveLoadManager.
class UIManager : public platform::Component {
public:
    // Scene settings.
    platform::NodeHandle controllerUI;         ///< The menu on the controller.
    platform::NodeHandle rayInteractor;        ///< The pointer with which the menu is operated.
    platform::NodeHandle mainSettingsPage;     ///< The settings page.
    platform::NodeHandle saveLoadPage;         ///< The save/load page.
    platform::NodeHandle humanoidSettingsTab;  ///< Settings shown while the humanoid look is chosen.
    platform::NodeHandle sphereSettingsTab;    ///< Settings shown while the sphere look is chosen.
    platform::Handle<platform::TextLabel> humanoidTransparencyText;  ///< Humanoid transparency, percent.
    platform::Handle<platform::TextLabel> sphereTransparencyText;    ///< Sphere transparency, percent.
    platform::Handle<platform::Slider> humanoidTransparencySlider;   ///< Humanoid transparency. [0..1]
    platform::Handle<platform::Slider> sphereTransparencySlider;     ///< Sphere transparency. [0..1]
    platform::NodeHandle traceSettingsTab;  ///< Trace length and transparency, shown while a trace is on.
    platform::Handle<platform::TextLabel> traceTransparencyText;  ///< Trace transparency, percent.
    platform::Handle<platform::TextLabel> traceLengthText;        ///< Trace length in seconds, or "infinite".
    platform::Handle<platform::Slider> traceTransparencySlider;   ///< Trace transparency of the mode. [0..1]
    platform::Handle<platform::Slider> traceLengthSlider;  ///< Trace length setting; 1 means infinite. [0..1]
    platform::Handle<platform::Dropdown>
        fileNameDropdown;  ///< Save files, plus "Create new file" in save mode.
    platform::Handle<platform::Button> saveLoadContinueButton;   ///< Continue: carries out the save or load.
    platform::Handle<platform::TextLabel> saveLoadInstructions;  ///< Shown only in save mode.
    /// Shown in save mode while people stand away from their starting places: they are saved where they
    /// stand; carries the control that puts them back first.
    platform::NodeHandle movedPeopleNote;

    // Run-time state.
    bool loadingNotSaving = true;  ///< The save/load page is in load mode.

    // Look of the characters.
    void OnToggleHumanoidVisualization(bool active);
    void OnToggleSphereVisualization(bool active);
    /// The characters' opacity becomes 1 - `transparency`.
    void OnHumanoidTransparencyChanged(float transparency);
    void OnSphereTransparencyChanged(float transparency);

    // Traces.
    void OnToggleTrailTrace(bool active);
    void OnToggleHumanoidGhostTrace(bool active);
    void OnToggleSphereGhostTrace(bool active);
    /// `length` is the length setting; 1 means infinite.
    void OnTraceLengthChanged(float length);
    void OnTraceTransparencyChanged(float transparency);

    // Save/load page.
    /// Opens (true) or leaves (false) the save/load page; leaving ends the save/load input.
    void SetSaveLoadVisibility(bool visible);
    /// Switches the page between load mode (true) and save mode; called only when the mode changes.
    void OnToggleSaveLoadMode(bool load);
    /// Saves to or loads the selected file, then leaves the page. Does nothing with an empty list.
    void SaveLoadContinue();
    /// The new room anchor has been saved: Continue may be used.
    void OnSaveLoadAnchorCompleted();
    /// Everyone back to the starting places before saving (the reset of a run).
    void OnBackToStartingPlaces();

    /// Shows or hides the menu; the status text gets the opposite visibility.
    void SetVisibility(bool visible);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowMovedPeopleNote();
    void OnToggleTrace(Character::TraceMode trace, bool active);
    /// `val` x 100 in float arithmetic, truncated towards zero, followed by "%".
    [[nodiscard]] static std::string FloatToPercentage(float val);
    void SetContinueInteractable(bool interactable);
    /// The save files, headed by the new-file entry in save mode; the selection stays within the list.
    void FillFileList();
};

}  // namespace roomevac
