#pragma once

#include <filesystem>
#include <optional>

namespace roomevac {

/// The application on a headset through OpenXR: the default scene in the user's room, its frames paced
/// and shown by the runtime, until the user quits or the runtime ends the session.
class HeadsetApplication {
public:
    /// Longest frame time given to the scene, seconds: a stall (the headset taken off) does not jump the run.
    static constexpr float MAX_FRAME_SECONDS = 0.1F;

    explicit HeadsetApplication(std::optional<std::filesystem::path> dataDirectory)
        : dataDirectory(std::move(dataDirectory)) {}

    /// Runs until the end. Throws platform::OpenXrUnavailableError without runtime or headset.
    void Run();

private:
    std::optional<std::filesystem::path> dataDirectory;
};

}  // namespace roomevac
