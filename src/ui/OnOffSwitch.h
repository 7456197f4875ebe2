#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Image.h"

namespace roomevac {

/// An animated on/off switch: a press flips the state and fires one of two events, and every frame the
/// images slide `animationSpeed` layout units towards the position of the current state.
class OnOffSwitch : public platform::Component {
public:
    // Scene settings. The off position of each image is its anchored position as set in the scene.
    platform::Handle<platform::Image> onImage;      ///< Picture of the on state.
    platform::Handle<platform::Image> offImage;     ///< Picture of the off state.
    platform::Handle<platform::Image> handleImage;  ///< The handle.
    int toggleOffsetX = 20;  ///< Travel between the off and the on position, layout units. [Limit: >= 0]
    int animationSpeed = 1;  ///< Layout units moved per frame. [Limit: >= 0]
    bool isOn = false;       ///< The state.
    platform::Event<> onActivated;    ///< Fired when the switch turns on.
    platform::Event<> onDeactivated;  ///< Fired when the switch turns off.

    // Run-time state.
    int currentOffsetX = 0;  ///< How far the images are shifted from the off position. [0..toggleOffsetX]

    /// Flips the state and fires the event of the new state; the switch's press calls it.
    void Switch();

protected:
    void Start() override;
    void Update() override;

private:
    /// Adds `amount` to the x of the anchored position of all three images.
    void MoveImagesX(float amount);
};

}  // namespace roomevac
