#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/ui/LineChart.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {

/// Everything the system tells the user in words outside the menu: the status text, the elapsed-time
/// panel, the error and success messages that time out, and the rewind indicator.
class StatusTextManager : public platform::Component {
public:
    // Scene settings.
    platform::NodeHandle canvas;                      ///< Panel of the status text, shown as a whole.
    platform::Handle<platform::TextLabel> text;       ///< The status text.
    platform::NodeHandle rewindIndicator;             ///< The rewind indicator.
    platform::NodeHandle timerParent;                 ///< Elapsed-time panel; its first label shows the time.
    platform::NodeHandle errorParent;                 ///< Error message panel.
    platform::Handle<platform::TextLabel> errorText;  ///< The error message.
    platform::NodeHandle successParent;               ///< Success message panel.
    platform::Handle<platform::TextLabel> successText;  ///< The success message.
    float messageDuration = 5.0F;                       ///< Seconds a message stays up. [>= 0]
    platform::NodeHandle egressPage;  ///< Second page of the elapsed-time panel, below `timerParent`.
    platform::Handle<platform::LineChart> egressChart;  ///< People out over time on the second page.
    platform::Handle<platform::TextLabel> egressText;   ///< Who got out last, on the second page.
    /// Which moment of the run a rewind shows, beside the elapsed-time panel; hidden outside a rewind.
    platform::Handle<platform::TextLabel> rewindMomentText;
    float timerPageDuration = 4.0F;  ///< Seconds each page of the elapsed-time panel stays up. [> 0]

    // Run-time state.
    float errorMessageTimer = 0.0F;    ///< Seconds left for the error message.
    float successMessageTimer = 0.0F;  ///< Seconds left for the success message.
    bool egressShown = false;          ///< The elapsed-time panel has its second page.
    float timerPageTimer = 0.0F;       ///< Seconds left for the page shown now.
    /// Obstacle placement prompts by corner index; 3 is the height step.
    std::array<std::string, 4> obstacleTexts{
        "Obstacle placement\nfront left corner",
        "Obstacle placement\nfront right corner",
        "Obstacle placement\nback right corner",
        "Obstacle placement\nheight",
    };

    /// Why a room alignment was refused; the too-close text is followed by the distance and what to do.
    static constexpr const char* ALIGNMENT_TOO_CLOSE = "Alignment refused: points 2 and 3 are only ";
    static constexpr const char* ALIGNMENT_MIRRORED =
        "Alignment refused: the room would lie behind the wall.\nTouch point 2 in the corner from which the "
        "wall to point 3 has the room on its right.";
    static constexpr const char* ALIGNMENT_NOT_LEVEL =
        "Alignment refused: points 2 and 3 are not at one height.\nTouch point 2 and point 3 on the floor, "
        "where it meets the wall.";
    static constexpr const char* ALIGNMENT_OUTSIDE =
        "Alignment refused: point 1 lies outside the placed room.\nTouch point 2 in a corner and point 3 on "
        "a wall of the room point 1 is in.";

    // Status text: each replaces the whole text and leaves the panel's visibility alone.
    void ShowAlignFloor();
    /// "Object align position N/3" with N = pos + 1.
    void ShowObjectAlignPosition(int pos);
    void ShowObjectAlignConfirm();
    /// The obstacle prompt for corner `pos`. [0..3]
    void ShowObstaclePlacementPosition(int pos);
    void ShowObstaclePlacementHeight();
    void ShowObstacleEditMode();
    void ShowCharacterCreationMode();
    void ShowCharacterEditMode();
    void ShowTargetSelection();
    void ShowAnchorAlignmentPosition();
    void ShowAnchorAlignmentDone();

    // Panels.
    void SetVisibility(bool visible);
    void SetRewindIndicatorVisibility(bool visible);
    /// Hides the status panel and shows "Elapsed time:\n" and `time` seconds with two decimals; with
    /// `trapped` people who cannot reach an exit, a third line says how many.
    void ShowTimer(float time, int trapped = 0);
    /// Hides the status panel and says on the elapsed-time panel that none of the `trapped` people can
    /// reach an exit.
    void ShowNoWayOut(int trapped);
    /// "1 person cannot reach an exit", "3 people cannot reach an exit".
    [[nodiscard]] static std::string TrappedText(int trapped);
    /// "Rewind: " and `seconds` since the run's start with two decimals; none hides it.
    void ShowRewindMoment(std::optional<float> seconds);
    /// Hides the elapsed-time panel and its second page.
    void HideTimer();
    /// Gives the elapsed-time panel a second page, shown in turn with the time: the egress curve (people
    /// out by seconds since the start, one point per arrival) and person `lastPersonId`, out at `lastTime`.
    void ShowEgressPage(const std::vector<platform::Vec2>& curve, int lastPersonId, float lastTime);
    /// Numbers and labels of the egress chart's axes for a run of `endTime` seconds and `everyone` out.
    static void SetEgressAxes(platform::LineChart& chart, float endTime, float everyone);
    /// Shows `message` for `messageDuration` seconds, replacing any earlier error message.
    void ShowErrorMessage(const std::string& message);
    /// Shows `message` for `messageDuration` seconds, replacing any earlier success message.
    void ShowSuccessMessage(const std::string& message);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateMessageTimers();
    /// Turns the page of the elapsed-time panel when its time is up.
    void UpdateTimerPages();
    /// Shows the time (page 0) or the egress curve (page 1).
    void ShowTimerPage(int page);
    /// Hides the status panel and shows `text` on the elapsed-time panel.
    void ShowTimerText(const std::string& text);
    void SetText(const std::string& value);
};

}  // namespace roomevac
