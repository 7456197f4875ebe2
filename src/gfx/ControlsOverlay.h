#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec2.h"

namespace gfx {

/// The desktop simulator's screen-space overlay: the cross-hair where the pointing ray hits (and the
/// ray itself while the menu hides the scene's ray), the help (compact or the full controls list), a
/// context line saying what to do next, a notice (such as a screenshot's path), the frame times and
/// labels next to points of the picture. Build it inside SceneRenderer::DrawOverlay.
class ControlsOverlay {
public:
    enum class Help { hidden, compact, full };

    /// One line of a controls list: the keys and what they do.
    struct Line {
        std::string_view keys;
        std::string_view action;
    };
    /// A text next to a point of the picture.
    struct Label {
        platform::Vec2 pixel;
        std::string text;
    };
    /// Milliseconds of a frame: the simulation's step, the drawing, and the whole frame (from one
    /// frame's start to the next, which gives the frames per second).
    struct FrameTimes {
        float simulation = 0.0F;
        float drawing = 0.0F;
        float whole = 0.0F;
    };
    /// What one frame shows.
    struct Content {
        std::optional<platform::Vec2>
            crossHair;                           ///< The ray's hit point in the picture; none: no cross-hair.
        std::optional<platform::Vec2> rayStart;  ///< Where a drawn ray starts; none: no ray drawn.
        bool mouseCaptured = false;              ///< Mouse movement turns the view now.
        Help help = Help::compact;
        std::string title;                            ///< First line of the help, e.g. which view is shown.
        std::string contextLine;                      ///< What to do next; empty: none.
        std::string notice;                           ///< Shown below the context line; empty: none.
        std::optional<FrameTimes> frameMilliseconds;  ///< None: hidden.
        std::vector<Label> labels;
    };

    /// Lines of the compact help and the whole list of the full one.
    std::vector<Line> compactLines;
    std::vector<std::vector<Line>> fullSections;

    /// Makes the ImGui calls for a picture of `width` × `height` pixels.
    void Build(const Content& content, float width, float height) const;

private:
    void BuildHelp(const Content& content) const;
};

}  // namespace gfx
