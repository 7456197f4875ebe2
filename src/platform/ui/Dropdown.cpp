/*
 * Keeps text entries, a selected index and a caption that is a copy of one entry's text, so an
 * edit to the entries shows only after a refresh.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <utility>

namespace platform {

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    options.insert(options.end(), texts.begin(), texts.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // The index is reset directly, not through Set, so `onValueChanged` does not fire.
    value = 0;
    RefreshShownValue();
}

void Dropdown::InsertOption(int index, std::string text) {
    const auto at = std::clamp(index, 0, static_cast<int>(options.size()));
    // With entries A, B and index 1, inserting at 0 leaves index 1 on A while the caption still
    // reads B.
    options.insert(options.begin() + at, std::move(text));
}

void Dropdown::RemoveOption(int index) {
    if (index >= 0 && index < static_cast<int>(options.size())) {
        options.erase(options.begin() + index);
    }
}

void Dropdown::Set(int index, bool notify) {
    if (options.empty()) {
        return;
    }
    // With three entries, 7 becomes 2. The empty check above keeps the upper bound from being -1,
    // which std::clamp does not allow.
    const int clamped = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (clamped == value) {
        return;
    }
    value = clamped;
    RefreshShownValue();
    if (notify) {
        onValueChanged.Invoke(value);
    }
}

void Dropdown::RefreshShownValue() {
    if (options.empty()) {
        captionText.clear();
        return;
    }
    captionText =
        options[static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(options.size()) - 1))];
}

}  // namespace platform
