#pragma once

#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Widget.h"

namespace platform {

/// A list of text entries with a selected index, shown closed as its caption. The caption is the text
/// of the selected entry as of the last RefreshShownValue (also run by selecting, adding and clearing
/// entries): inserting or removing an entry changes neither the index nor the caption, so the index
/// may point past the last entry until a selection is made.
class Dropdown : public Widget {
public:
    Event<int> onValueChanged;  ///< Gets the newly selected index.

    [[nodiscard]] const std::vector<std::string>& GetOptions() const { return options; }
    /// Appends entries, then redraws the caption.
    void AddOptions(const std::vector<std::string>& texts);
    /// Removes every entry and selects index 0, then redraws the caption.
    void ClearOptions();
    /// Inserts an entry before `index` (clamped to 0..count).
    void InsertOption(int index, std::string text);
    /// Removes entry `index`; an index outside the entries is ignored.
    void RemoveOption(int index);

    [[nodiscard]] int GetValue() const { return value; }
    /// Selects entry `index`, clamped to the entries, and redraws the caption; notifies when the
    /// selection changes. Without entries nothing happens.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }

    /// Redraws the caption: the selected entry's text (the last entry's when the index is past the
    /// end), or empty without entries.
    void RefreshShownValue();
    [[nodiscard]] const std::string& GetCaptionText() const { return captionText; }

private:
    std::vector<std::string> options;
    int value = 0;
    std::string captionText;

    void Set(int index, bool notify);
};

}  // namespace platform
