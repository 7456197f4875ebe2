/*
 * Binds setting names to the fields they change and applies JSON values to them. Each Add method
 * stores a description of what the setting takes and a function that checks a value and writes the
 * field. Apply looks up the name, runs that function and turns a refusal into a SettingError. The
 * functions hold references, so the bound fields must outlive any call of Apply.
 */
#include "content/SceneSettings.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace roomevac {
namespace {

// The type is tested first because get<double>() throws on a string; returning false lets Apply
// name the setting in its own error.
bool IsFiniteNumber(const nlohmann::json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// After a failure `out` may hold the items read so far: [1, "a", 3] leaves 1 in it. Callers
// therefore read into a local vector and use it only on true.
bool ReadFloats(const nlohmann::json& value, std::size_t least, std::size_t most, std::vector<float>& out) {
    if (!value.is_array() || value.size() < least || value.size() > most) {
        return false;
    }
    out.clear();
    for (const nlohmann::json& item : value) {
        if (!IsFiniteNumber(item)) {
            return false;
        }
        out.push_back(item.get<float>());
    }
    return true;
}

// Starts with a space so that it can follow any wording: "a number in [0, 60]", or just "a number"
// for an unbounded range.
std::string RangeSuffix(const SettingRange& range) {
    return range.IsBounded() ? " " + range.Text() : std::string();
}

std::string NumberText(const SettingRange& range) {
    return "a number" + RangeSuffix(range);
}

}  // namespace

// Adding a name a second time replaces its earlier entry.
void SceneSettings::Add(const std::string& name, std::string expected,
                        std::function<bool(const nlohmann::json&)> set) {
    entries[name] = Entry{std::move(expected), std::move(set)};
}

void SceneSettings::AddBool(const std::string& name, bool& field) {
    Add(name, "true or false", [&field](const nlohmann::json& value) {
        if (!value.is_boolean()) {
            return false;
        }
        field = value.get<bool>();
        return true;
    });
}

void SceneSettings::AddFloat(const std::string& name, float& field, SettingRange range) {
    Add(name, NumberText(range), [&field, range](const nlohmann::json& value) {
        // The range holds for the value as the field keeps it: 1e-50 is 0 as a float.
        if (!IsFiniteNumber(value) || !range.Contains(value.get<float>())) {
            return false;
        }
        field = value.get<float>();
        return true;
    });
}

void SceneSettings::AddInt(const std::string& name, int& field, SettingRange range) {
    Add(name, "a whole number" + RangeSuffix(range), [&field, range](const nlohmann::json& value) {
        if (!value.is_number_integer()) {
            return false;
        }
        // Read as 64 bits so that 3000000000 is still itself when compared with the limits of int,
        // and is refused instead of being narrowed to another number. A value written 2.0 has
        // already failed the integer test.
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max() ||
            !range.Contains(static_cast<double>(number))) {
            return false;
        }
        field = static_cast<int>(number);
        return true;
    });
}

// All three components are checked before the field is written, so one bad component changes
// nothing.
void SceneSettings::AddVec3(const std::string& name, platform::Vec3& field, SettingRange range) {
    Add(name, "[x, y, z], each" + RangeSuffix(range), [&field, range](const nlohmann::json& value) {
        std::vector<float> xyz;
        if (!ReadFloats(value, 3, 3, xyz)) {
            return false;
        }
        for (const float each : xyz) {
            if (!range.Contains(each)) {
                return false;
            }
        }
        field = {xyz[0], xyz[1], xyz[2]};
        return true;
    });
}

// The list replaces the field as a whole, or not at all: [[1, 0, 0], [0, 0, 2]] is refused for its
// last channel. An empty list is accepted and empties the field. Three channels get an alpha of 1.
void SceneSettings::AddColors(const std::string& name, std::vector<platform::Rgba>& field) {
    Add(name, "a list of [r, g, b] or [r, g, b, a] colours, each 0..1",
        [&field](const nlohmann::json& value) {
            if (!value.is_array()) {
                return false;
            }
            std::vector<platform::Rgba> colors;
            for (const nlohmann::json& item : value) {
                std::vector<float> rgba;
                if (!ReadFloats(item, 3, 4, rgba)) {
                    return false;
                }
                for (const float channel : rgba) {
                    if (channel < 0.0F || channel > 1.0F) {
                        return false;
                    }
                }
                colors.emplace_back(rgba[0], rgba[1], rgba[2], rgba.size() == 4 ? rgba[3] : 1.0F);
            }
            field = std::move(colors);
            return true;
        });
}

void SceneSettings::Apply(const std::string& name, const nlohmann::json& value) {
    const auto found = entries.find(name);
    if (found == entries.end()) {
        throw SettingError("unknown setting \"" + name + "\"");
    }
    if (!found->second.set(value)) {
        // For a float with the range [0, 60] and the value 75 the message ends in "takes a number
        // in [0, 60], not 75".
        throw SettingError("setting \"" + name + "\" takes " + found->second.expected + ", not " +
                           value.dump());
    }
}

std::vector<std::string> SceneSettings::GetNames() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& [name, entry] : entries) {
        names.push_back(name);
    }
    return names;
}

}  // namespace roomevac
