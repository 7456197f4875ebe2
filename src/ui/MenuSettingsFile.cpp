/*
 * Carries the menu's look and trace settings between its controls and a JSON file. At the start
 * the file is read and applied, and only then are listeners attached, so applying it does not
 * count as a change. Later a listener merely sets `changed`, and the next Update collects the
 * settings and writes them. Lengths and transparencies of the traces live in the character
 * manager's maps, one entry per trace. `ui` and `characters` must be set before Start, as they are
 * used without a check.
 */
#include "ui/MenuSettingsFile.h"

#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "characters/CharacterManager.h"
#include "platform/scene/Log.h"
#include "platform/storage/FileStore.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using TraceMode = Character::TraceMode;

// These names are keys and values in the file, so renaming one makes settings already stored under
// it go unrecognised. TraceMode::none has no entry; it is what remains when no name matches.
constexpr std::array<std::pair<TraceMode, const char*>, 3> TRACE_NAMES{{
    {TraceMode::trail, "trail"},
    {TraceMode::ghostHumanoid, "humanoidGhosts"},
    {TraceMode::ghostSphere, "sphereGhosts"},
}};

/// A setting in 0..1 from `json`'s member `name`; none when it is missing or out of range.
std::optional<float> Fraction(const platform::Json& json, const char* name) {
    if (!json.contains(name)) {
        return std::nullopt;
    }
    const float value = json.at(name).get<float>();
    // The limits themselves are valid: 0 and 1 are accepted, while 1.5 gives none and the caller
    // keeps what it has.
    if (!std::isfinite(value) || value < 0.0F || value > 1.0F) {
        return std::nullopt;
    }
    return value;
}

// Does not notify, so moving the slider has no effect by itself; Apply calls the look's handler
// afterwards.
void SetSlider(const platform::Handle<platform::Slider>& handle, std::optional<float> value) {
    if (platform::Slider* slider = handle.Get(); slider != nullptr && value.has_value()) {
        slider->SetValueWithoutNotify(*value);
    }
}

// An unset slider reads as 0, and that is what gets written for it.
float SliderValue(const platform::Handle<platform::Slider>& handle) {
    const platform::Slider* slider = handle.Get();
    return slider != nullptr ? slider->GetValue() : 0.0F;
}

}  // namespace

void MenuSettingsFile::Start() {
    ReadFile();
    // Only what the user changes from here on is written.
    ListenForChanges();
}

void MenuSettingsFile::Update() {
    // Writes at most once per frame, however many controls changed in it.
    if (changed) {
        WriteFile();
    }
}

// Null for TraceMode::none as well as for a toggle that is not set, so callers have to check.
platform::Toggle* MenuSettingsFile::TraceToggle(TraceMode mode) const {
    switch (mode) {
        case TraceMode::trail:
            return trailToggle.Get();
        case TraceMode::ghostHumanoid:
            return humanoidGhostToggle.Get();
        case TraceMode::ghostSphere:
            return sphereGhostToggle.Get();
        case TraceMode::none:
            break;
    }
    return nullptr;
}

platform::Json MenuSettingsFile::Collect() const {
    platform::Json settings = platform::Json::object();
    const platform::Toggle* sphere = sphereToggle.Get();
    // Without a sphere toggle the look is kept as "humanoid".
    settings["look"] = sphere != nullptr && sphere->IsOn() ? "sphere" : "humanoid";
    settings["humanoidTransparency"] = SliderValue(ui->humanoidTransparencySlider);
    settings["sphereTransparency"] = SliderValue(ui->sphereTransparencySlider);
    settings["trace"] = "none";
    platform::Json lengths = platform::Json::object();
    platform::Json transparencies = platform::Json::object();
    // The menu has a single pair of trace sliders for all traces, so the values come from the
    // maps. A trace without an entry is left out of the file, and reading it back then leaves its
    // setting alone.
    for (const auto& [mode, name] : TRACE_NAMES) {
        if (const platform::Toggle* toggle = TraceToggle(mode); toggle != nullptr && toggle->IsOn()) {
            settings["trace"] = name;
        }
        if (const auto length = characters->traceLengthSettings.find(mode);
            length != characters->traceLengthSettings.end()) {
            lengths[name] = length->second;
        }
        if (const auto transparency = characters->traceTransparencySettings.find(mode);
            transparency != characters->traceTransparencySettings.end()) {
            transparencies[name] = transparency->second;
        }
    }
    settings["traceLength"] = lengths;
    settings["traceTransparency"] = transparencies;
    return settings;
}

void MenuSettingsFile::Apply(const platform::Json& settings) {
    if (!settings.is_object()) {
        throw platform::JsonError("the settings are not a JSON object");
    }
    // Both sliders are set before the look's handler runs further down, because that handler
    // applies the transparency.
    SetSlider(ui->humanoidTransparencySlider, Fraction(settings, "humanoidTransparency"));
    SetSlider(ui->sphereTransparencySlider, Fraction(settings, "sphereTransparency"));
    // The look's own handler applies its transparency, as a click on it would.
    const bool sphere = settings.value("look", std::string("humanoid")) == "sphere";
    if (platform::Toggle* toggle = (sphere ? sphereToggle : humanoidToggle).Get()) {
        toggle->SetIsOn(true);
    }
    if (sphere) {
        ui->OnToggleSphereVisualization(true);
    } else {
        ui->OnToggleHumanoidVisualization(true);
    }

    // Stands in for a missing member; it has to outlive the two references below, which may refer
    // to it.
    const platform::Json none = platform::Json::object();
    const platform::Json& lengths = settings.contains("traceLength") ? settings.at("traceLength") : none;
    const platform::Json& transparencies =
        settings.contains("traceTransparency") ? settings.at("traceTransparency") : none;
    const std::string trace = settings.value("trace", std::string("none"));
    // The maps are filled before any trace is switched on, since the handlers called below load
    // the sliders from them.
    for (const auto& [mode, name] : TRACE_NAMES) {
        if (const auto length = Fraction(lengths, name)) {
            characters->traceLengthSettings[mode] = *length;
        }
        if (const auto transparency = Fraction(transparencies, name)) {
            characters->traceTransparencySettings[mode] = *transparency;
        }
    }
    // Switching off is a pass of its own, so that no other trace is turned off after the chosen
    // one is on. For "humanoidGhosts", first trail and sphereGhosts go off, then humanoidGhosts
    // goes on. With "none" or an unknown name all go off and the next loop does nothing.
    for (const auto& [mode, name] : TRACE_NAMES) {
        if (platform::Toggle* toggle = TraceToggle(mode); toggle != nullptr && trace != name) {
            toggle->SetIsOn(false);
        }
    }
    for (const auto& [mode, name] : TRACE_NAMES) {
        platform::Toggle* toggle = TraceToggle(mode);
        if (toggle == nullptr || trace != name) {
            continue;
        }
        toggle->SetIsOn(true);
        // Also when it was on already: the sliders take the stored settings of this trace.
        switch (mode) {
            case TraceMode::trail:
                ui->OnToggleTrailTrace(true);
                break;
            case TraceMode::ghostHumanoid:
                ui->OnToggleHumanoidGhostTrace(true);
                break;
            default:
                ui->OnToggleSphereGhostTrace(true);
                break;
        }
    }
}

void MenuSettingsFile::ReadFile() {
    // No file is the normal case until a setting has been changed, so it gives no warning.
    if (!platform::FileStore::Exists(directory, FILE_NAME)) {
        return;
    }
    const std::filesystem::path path = directory / FILE_NAME;
    try {
        Apply(platform::ParseJson(platform::FileStore::ReadAll(directory, FILE_NAME, MAX_BYTES),
                                  path.string()));
    } catch (const std::exception& failed) {
        platform::Log::Warning("Menu settings not read, the defaults stay: " + std::string(failed.what()));
    }
}

void MenuSettingsFile::WriteFile() {
    // Cleared before the attempt, so a failing write warns once instead of every frame; the next
    // change tries again.
    changed = false;
    try {
        platform::FileStore::WriteAtomic(directory, FILE_NAME, platform::DumpReadable(Collect()));
    } catch (const std::exception& failed) {
        platform::Log::Warning("Menu settings not kept: " + std::string(failed.what()));
    }
}

// The listeners hold `this`, so this component must live as long as the controls can fire them.
void MenuSettingsFile::ListenForChanges() {
    const auto markToggle = [this](bool /*on*/) { changed = true; };
    const auto markSlider = [this](float /*value*/) { changed = true; };
    for (const platform::Handle<platform::Toggle>* toggle :
         {&humanoidToggle, &sphereToggle, &trailToggle, &humanoidGhostToggle, &sphereGhostToggle}) {
        if (platform::Toggle* control = toggle->Get()) {
            control->onValueChanged.AddListener(markToggle);
        }
    }
    // The trace sliders are watched too, although Apply never sets them itself but leaves that to
    // the trace's handler.
    for (const platform::Handle<platform::Slider>* slider :
         {&ui->humanoidTransparencySlider, &ui->sphereTransparencySlider, &ui->traceLengthSlider,
          &ui->traceTransparencySlider}) {
        if (platform::Slider* control = slider->Get()) {
            control->onValueChanged.AddListener(markSlider);
        }
    }
}

}  // namespace roomevac
