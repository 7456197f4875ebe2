#pragma once

#include <functional>
#include <optional>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/TextLabel.h"

namespace roomevac {

class UnsavedWork;

/// The menu's Quit: quits at once when nothing would be lost; otherwise the first press says what would
/// be lost and turns the button into "Quit anyway", and a second press within `confirmSeconds` quits.
class QuitConfirmation : public platform::Component {
public:
    static constexpr const char* CAPTION = "Quit";
    static constexpr const char* CONFIRM_CAPTION = "Quit anyway";
    static constexpr const char* WARNING =
        "Not saved: quitting loses this room and its runs. Quit anyway, or Save / Load first";

    platform::Handle<platform::TextLabel> caption;  ///< The button's caption.
    platform::Handle<UnsavedWork> unsavedWork;      ///< What a quit would lose; none: nothing is asked.
    std::function<void()> quit;                     ///< Ends the application.
    float confirmSeconds = 5.0F;                    ///< How long the second press may wait. [Limit: > 0]

    void OnQuitPressed();
    [[nodiscard]] bool IsAsking() const { return askedAt.has_value(); }

protected:
    void Update() override;

private:
    std::optional<float> askedAt;  // scene time (unscaled) of the first press

    void SetCaption(const char* text);
};

}  // namespace roomevac
