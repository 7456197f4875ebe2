#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/openxr/OpenXrSession.h"

namespace roomevac {

/// The application on a headset through OpenXR: the default scene in the user's room, its frames paced
/// and shown by the runtime, until the user quits or the runtime ends the session.
class HeadsetApplication {
public:
    /// Longest frame time given to the scene, seconds: a stall (the headset taken off) does not jump the run.
    static constexpr float MAX_FRAME_SECONDS = 0.1F;

    explicit HeadsetApplication(std::optional<std::filesystem::path> dataDirectory)
        : dataDirectory(std::move(dataDirectory)) {}

    /// Runs until the end: the user quits (or sends SIGINT or SIGTERM while an InterruptSignal lives),
    /// or the runtime ends or loses the session; returns which. Throws platform::OpenXrUnavailableError
    /// without runtime or headset.
    platform::OpenXrSession::Ending Run();
    /// How the last Run ended, said for the user.
    [[nodiscard]] const std::string& DescribeEnding() const { return endingText; }

private:
    std::optional<std::filesystem::path> dataDirectory;
    std::string endingText;
};

}  // namespace roomevac
