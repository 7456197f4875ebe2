#include "ui/OnOffSwitch.h"

namespace roomevac {
namespace {

void Shift(const platform::Handle<platform::Image>& image, float amount) {
    if (platform::Image* shown = image.Get()) {
        shown->anchoredPosition.x += amount;
    }
}

void Show(const platform::Handle<platform::Image>& image, bool shown) {
    if (platform::Image* picture = image.Get()) {
        picture->SetEnabled(shown);
    }
}

}  // namespace

void OnOffSwitch::Start() {
    currentOffsetX = 0;
}

void OnOffSwitch::Switch() {
    isOn = !isOn;
    if (isOn) {
        onActivated.Invoke();
    } else {
        onDeactivated.Invoke();
    }
}

void OnOffSwitch::MoveImagesX(float amount) {
    Shift(onImage, amount);
    Shift(offImage, amount);
    Shift(handleImage, amount);
}

void OnOffSwitch::Update() {
    // One step towards the position of the state; counted in frames, not in time.
    if (isOn && currentOffsetX < toggleOffsetX) {
        MoveImagesX(static_cast<float>(animationSpeed));
        currentOffsetX += animationSpeed;
    } else if (!isOn && currentOffsetX > 0) {
        MoveImagesX(static_cast<float>(-animationSpeed));
        currentOffsetX -= animationSpeed;
    }
    // A step that overshoots is pulled back in the same frame.
    if (currentOffsetX < 0) {
        MoveImagesX(static_cast<float>(-currentOffsetX));
        currentOffsetX = 0;
    } else if (currentOffsetX > toggleOffsetX) {
        MoveImagesX(static_cast<float>(toggleOffsetX - currentOffsetX));
        currentOffsetX = toggleOffsetX;
    }
    // During the slide both pictures show; at rest only the one of the state.
    Show(onImage, isOn || currentOffsetX != 0);
    Show(offImage, !isOn || currentOffsetX < toggleOffsetX);
}

}  // namespace roomevac
