#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/runner/Runner.h"
#include "app/trial/TrialReport.h"
#include "content/TrialScene.h"
#include "platform/scene/Scene.h"

namespace roomevac {

/// How a headless play of the trial scene is set up.
struct TrialOptions {
    float frameRate = 72.0F;  ///< Frames per real second, each of a fixed length. [Limit: > 0]
    float timeout = 60.0F;    ///< Game seconds after which a walk that has not arrived fails. [Limit: > 0]
    /// Game seconds played on after the arrival, to show that nothing happens any more. [Limit: >= 0]
    float afterArrival = 1.0F;
    RunOptions::Screenshotter screenshotter;  ///< Empty: no screenshots.
    std::optional<std::filesystem::path>
        screenshotDir;  ///< Where screenshots go; the working directory if empty.
};

/// Plays the developer trial scene headless at a fixed frame time, from its start through the walk to a
/// little after the arrival, and reports what happened. Every play is repeatable to the bit. The scene
/// stays for inspection until the runner is destroyed.
class TrialRunner {
public:
    /// File names of the screenshots taken when asked: as the walk starts and after the arrival.
    static constexpr const char* START_SCREENSHOT = "trial_start.png";
    static constexpr const char* ARRIVAL_SCREENSHOT = "trial_arrived.png";

    explicit TrialRunner(TrialOptions options);
    ~TrialRunner();
    TrialRunner(const TrialRunner&) = delete;
    TrialRunner& operator=(const TrialRunner&) = delete;

    /// Plays the trial once. Never throws for a failed trial: the report carries the error.
    [[nodiscard]] TrialReport Run();

    /// The scene as the play left it; nullptr before Run.
    [[nodiscard]] platform::Scene* GetScene() const;
    [[nodiscard]] const TrialScene* GetContent() const;

private:
    struct Live;

    TrialOptions options;
    std::unique_ptr<Live> live;

    void Play(TrialReport& report);
    void TakeScreenshot(const char* file, TrialReport& report);
};

}  // namespace roomevac
