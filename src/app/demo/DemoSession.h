#pragma once

#include <string_view>

namespace roomevac {

/// The bundled demo session, built into the program: the whole flow from the floor step to the end of
/// a run, played by `roomevac demo`.
class DemoSession {
public:
    DemoSession() = delete;

    /// The name the demo goes by in messages and reports.
    static constexpr std::string_view NAME = "demo.json";
    /// The session file's text.
    [[nodiscard]] static std::string_view Text();
};

}  // namespace roomevac
