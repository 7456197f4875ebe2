#pragma once

#include <filesystem>
#include <string>

#include "characters/Character.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/storage/Json.h"
#include "platform/ui/Toggle.h"

namespace roomevac {

class CharacterManager;
class UIManager;

/// Keeps the menu's look and trace settings (which look, which trace, every transparency and length)
/// across starts in a small JSON file of the data directory. The file is written only once the user
/// changes a setting; a file that cannot be read is ignored with a warning, and the menu keeps its
/// defaults. Put it after the UIManager so that the menu has its start values when it applies the file.
class MenuSettingsFile : public platform::Component {
public:
    static constexpr const char* FILE_NAME = "settings.json";
    /// Largest file read, bytes; anything bigger is not a settings file.
    static constexpr std::size_t MAX_BYTES = std::size_t{64} * 1024;

    // Scene settings.
    std::filesystem::path directory;  ///< The data directory.
    UIManager* ui = nullptr;
    CharacterManager* characters = nullptr;
    platform::Handle<platform::Toggle> humanoidToggle;
    platform::Handle<platform::Toggle> sphereToggle;
    platform::Handle<platform::Toggle> trailToggle;
    platform::Handle<platform::Toggle> humanoidGhostToggle;
    platform::Handle<platform::Toggle> sphereGhostToggle;

    // Run-time state.
    bool changed = false;  ///< A setting changed since the file was last written.

    /// The menu's settings as the file keeps them.
    [[nodiscard]] platform::Json Collect() const;
    /// Sets the menu's controls (and through them the characters) from `settings`; members that are
    /// missing or out of range keep the control's value. Throws platform::JsonError on a wrong type.
    void Apply(const platform::Json& settings);

protected:
    void Start() override;
    void Update() override;

private:
    void ReadFile();
    void WriteFile();
    void ListenForChanges();
    [[nodiscard]] platform::Toggle* TraceToggle(Character::TraceMode mode) const;
};

}  // namespace roomevac
