#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/runner/RunReport.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {

class Character;
class DefaultScene;

/// Watches a running default scene frame by frame and writes what it showed into a report: each
/// change of the status text, each message and elapsed time that appears, and the characters' paths.
class ReportRecorder {
public:
    /// Seconds of game time between two trajectory points.
    static constexpr double TRAJECTORY_INTERVAL = 0.1;

    ReportRecorder(const DefaultScene& scene, RunReport& report) : scene(scene), report(report) {}

    /// After each frame, with that frame's game time.
    void Sample(float now);
    /// The state at the end: characters, obstacles, destinations and fires.
    void Finish();

    /// The character has reached its flight target: it came close, and its gait stopped there.
    [[nodiscard]] static bool HasArrived(const Character& character);
    /// Every finished character of the scene has arrived; false while there is none.
    [[nodiscard]] static bool AllArrived(const DefaultScene& scene);

private:
    /// A panel's label as last seen: shown or not, with which text.
    struct Seen {
        bool shown = false;
        std::string text;
    };

    const DefaultScene& scene;
    RunReport& report;
    std::optional<std::string> statusText;
    Seen error;
    Seen success;
    Seen timer;
    std::optional<bool> statusShown;
    std::optional<bool> menuShown;
    std::optional<bool> timerShown;
    std::optional<std::optional<int>> trailSelected;
    std::int64_t trajectorySamples = 0;  // points taken so far, on the TRAJECTORY_INTERVAL grid
    std::vector<std::pair<platform::NodeHandle, std::vector<RunReport::TrajectoryPoint>>> trajectories;

    /// True when the panel has just appeared or shows a new text.
    static bool Changed(Seen& seen, bool shown, const std::string& text);
    void SampleTrajectories(float time);
    std::vector<RunReport::TrajectoryPoint>& TrajectoryOf(platform::Node& character);
    /// Notes the panel's state the first time and whenever it changes.
    void SampleVisibility(std::optional<bool>& seen, const char* panel, bool shown, float now);
    void SampleTrailSelection(float now);
    [[nodiscard]] RunReport::CharacterRecord RecordOf(const Character& character);
};

}  // namespace roomevac
