#pragma once

#include <string>

namespace roomevac {

class DefaultScene;

/// The desktop simulator's one-line hint: what the current mode and step expect next and which key
/// does it. The headset shows only the system's own status texts; this line is the simulator's.
class ContextLine {
public:
    ContextLine() = delete;

    /// The hint for the scene's state as of now.
    [[nodiscard]] static std::string For(const DefaultScene& scene);
};

}  // namespace roomevac
