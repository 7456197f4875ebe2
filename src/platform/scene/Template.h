#pragma once

#include <functional>
#include <string>

namespace platform {

class Node;

/// A scene asset copied to make a new node tree. `build` fills an empty root: it sets the root's
/// local pose (the template's pose), its components and its children.
struct Template {
    std::string name;
    std::function<void(Node& root)> build;

    [[nodiscard]] bool IsSet() const { return static_cast<bool>(build); }
};

}  // namespace platform
