#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/SettingError.h"
#include "content/SettingRange.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"

namespace roomevac {

/// The scene settings that a session may override, each by "Class.field" (e.g.
/// "GameManager.interactionCooldown") and bound to the field it sets. Overrides are applied after the
/// scene is built and before it starts, so the managers read them in their start-up.
class SceneSettings {
public:
    void AddBool(const std::string& name, bool& field);
    /// Number settings carry the range of values that work; any other value is refused.
    void AddFloat(const std::string& name, float& field, SettingRange range);
    void AddInt(const std::string& name, int& field, SettingRange range);
    /// Takes [x, y, z], each in `range`.
    void AddVec3(const std::string& name, platform::Vec3& field, SettingRange range);
    /// Takes a list of [r, g, b] or [r, g, b, a], each 0..1.
    void AddColors(const std::string& name, std::vector<platform::Rgba>& field);
    /// Takes one of the names in `values`.
    template <class E>
    void AddEnum(const std::string& name, E& field, std::vector<std::pair<std::string, E>> values);
    /// Takes what `set` accepts (it returns false for a value that does not fit); `expected` says what
    /// that is, for messages. For settings that act at once rather than fill a field.
    void AddSetter(const std::string& name, std::string expected,
                   std::function<bool(const nlohmann::json&)> set) {
        Add(name, std::move(expected), std::move(set));
    }

    /// Sets the named setting. Throws SettingError for an unknown name, a value of the wrong kind or
    /// one outside the setting's range, naming the setting, the value and what it takes; the field
    /// stays as it was.
    void Apply(const std::string& name, const nlohmann::json& value);
    [[nodiscard]] bool Has(const std::string& name) const { return entries.contains(name); }
    /// Every name, sorted.
    [[nodiscard]] std::vector<std::string> GetNames() const;

private:
    struct Entry {
        std::string expected;                            ///< What the setting takes, for messages.
        std::function<bool(const nlohmann::json&)> set;  ///< False when the value does not fit.
    };

    std::map<std::string, Entry> entries;

    void Add(const std::string& name, std::string expected, std::function<bool(const nlohmann::json&)> set);
};

template <class E>
void SceneSettings::AddEnum(const std::string& name, E& field,
                            std::vector<std::pair<std::string, E>> values) {
    std::string expected = "one of";
    for (std::size_t i = 0; i < values.size(); ++i) {
        expected += (i == 0 ? " \"" : ", \"") + values[i].first + "\"";
    }
    Add(name, expected, [&field, values = std::move(values)](const nlohmann::json& value) {
        if (!value.is_string()) {
            return false;
        }
        for (const auto& [text, e] : values) {
            if (value.get<std::string>() == text) {
                field = e;
                return true;
            }
        }
        return false;
    });
}

}  // namespace roomevac
