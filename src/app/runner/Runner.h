#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner/RunReport.h"
#include "platform/scene/Scene.h"
#include "platform/session/SessionFile.h"
#include "platform/session/SessionHost.h"
#include "platform/xr/RoomModel.h"

namespace platform {
class AnchorService;
class XrInput;
}  // namespace platform

namespace roomevac {

class OpenXrHeadset;

/// How a scripted run is set up beyond its session file.
struct RunOptions {
    /// Renders the scene as the head sees it into a PNG file; returns why not when it cannot.
    using Screenshotter = std::function<std::optional<std::string>(const platform::Scene& scene,
                                                                   const std::filesystem::path& file)>;

    std::optional<std::filesystem::path> dataDir;  ///< Overrides the session's data directory.
    std::optional<std::filesystem::path>
        screenshotDir;  ///< Where screenshots go; the working directory if empty.
    std::function<void(const std::string&)> progress;  ///< Receives the progress lines; none if empty.
    float progressInterval = 10.0F;                    ///< Game seconds between progress lines. [Limit: > 0]
    Screenshotter screenshotter;                       ///< Empty: this run takes no screenshots.
    /// Called after every frame; false ends the run there, as a quit (the window showing it was closed).
    std::function<bool(const platform::Scene& scene)> frameObserver;
    /// Plays through a headset: its runtime paces the frames (headless sessions: real time) and shows
    /// them. None: frames run as fast as they can, unseen.
    OpenXrHeadset* headset = nullptr;
    /// With a headset: receives the script's input before every frame (the runtime's remote driver),
    /// and the scene reads the headset's input. Empty: the scene reads the script.
    std::function<void(const platform::XrInput& script)> forwardInput;
    /// Receives each step's caption with the game time it appears at, seconds; none if empty.
    std::function<void(float time, const std::string& caption)> caption;
    /// Called once the last frame has run, while the scene still exists; none if empty.
    std::function<void(const platform::Scene& scene, const RunReport& report)> finished;
    /// The device's room model; none: the stand-in room's.
    std::shared_ptr<platform::RoomModel> roomModel;
    /// Makes the spatial anchor service of the run (the headset's); empty: the local store in the data
    /// directory, placed by the session's tracking origin.
    std::function<std::unique_ptr<platform::AnchorService>(platform::Scene& scene,
                                                           const std::filesystem::path& dataDirectory)>
        makeAnchorService;
};

/// Plays a scripted session headless on the default scene, frame by frame at the session's frame rate
/// with a fixed frame time, and reports what happened. Every run is repeatable to the bit.
class Runner : public platform::SessionHost {
public:
    Runner(platform::SessionFile session, RunOptions options);
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Reads the session file and plays it. A file that cannot be read or is not a valid session gives
    /// a report with the error and no frames.
    [[nodiscard]] static RunReport RunFile(const std::filesystem::path& path, const RunOptions& options);

    /// Plays the session to its end: until every step has run, a step fails or times out, or the
    /// application quits. Never throws for a failed run: the report carries the error.
    [[nodiscard]] RunReport Run();

    // SessionHost.
    bool IsConditionMet(const platform::SessionCondition& condition) override;
    bool OperateUi(const std::string& control, const std::optional<nlohmann::json>& value) override;
    bool TakeScreenshot(const std::string& file) override;
    void ShowCaption(const std::string& text) override;

private:
    struct Live;

    platform::SessionFile session;
    RunOptions options;
    std::unique_ptr<Live> live;    // the scene and its players while Run is under way
    std::string hostFailure;       // why the last menu control or screenshot failed
    RunReport* playing = nullptr;  // the report of the run under way

    /// Builds the scene on `dataDir` and plays the session in it.
    void Play(RunReport& report, const std::filesystem::path& dataDir);
    [[nodiscard]] std::filesystem::path ChooseDataDir(bool& temporary) const;
    /// The session's "dataDir" inside the session file's folder; throws SessionFileError, naming the
    /// line, for one that is absolute or climbs out.
    [[nodiscard]] std::filesystem::path SessionDataDir() const;
    /// Hands the script's input on and waits for the headset's next frame, `paused` the time it waited
    /// for the session to run; false once the runtime ends.
    bool StartHeadsetFrame(OpenXrHeadset& headset, std::chrono::steady_clock::duration& paused);

    /// Ends the headset's session as a Quit does, once the run is over, waiting up to
    /// SESSION_END_TIMEOUT for the runtime to end it.
    static void EndHeadsetSession(OpenXrHeadset& headset);

    static constexpr int IDLE_POLL_MILLISECONDS = 10;
    static constexpr std::chrono::seconds SESSION_END_TIMEOUT{3};
};

}  // namespace roomevac
