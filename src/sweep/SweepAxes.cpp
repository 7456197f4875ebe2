/*
 * Turns each axis value into the short text that names it. Coordinates go through
 * NumberText::Shortest, so two positions that differ as floats get different labels.
 */
#include "sweep/SweepAxes.h"

#include "sweep/NumberText.h"

namespace roomevac {

std::string FireSetting::Label() const {
    if (kind == Kind::none) {
        return "none";
    }
    if (kind == Kind::saved) {
        return "saved";
    }
    std::string label;
    for (const platform::Vec2& fire : positions) {
        // Two fires read as "(1, 2) (3, -0.5)".
        label += (label.empty() ? "(" : " (") + NumberText::Shortest(fire.x) + ", " +
                 NumberText::Shortest(fire.y) + ")";
    }
    return label;
}

std::string ExitClosure::Label() const {
    // A set's own name wins over its list, so the label of a named set does not show which exits
    // it closes.
    if (!name.empty()) {
        return name;
    }
    if (closed.empty()) {
        return "none";
    }
    std::string label = closed.size() == 1 ? "exit " : "exits ";
    for (std::size_t i = 0; i < closed.size(); ++i) {
        label += (i == 0 ? "" : "+") + std::to_string(closed[i]);
    }
    return label;
}

std::string PeopleSetting::Label() const {
    if (saved) {
        return "saved";
    }
    return std::to_string(count) + " people (seed " + std::to_string(seed) + ")";
}

}  // namespace roomevac
