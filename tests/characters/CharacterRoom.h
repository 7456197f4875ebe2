#pragma once

#include "characters/CharacterManager.h"
#include "platform/math/Rgba.h"
#include "support/TestRoom.h"

namespace roomevac::testing {

/// The trail material's alpha in the characters' tests: below 1, so that keeping it shows.
inline constexpr float TEMPLATE_TRAIL_ALPHA = 0.8F;
/// How close people stop in the characters' tests, metres.
inline constexpr float STOPPING_DISTANCE = 0.5F;

/// A test room for people: they stop STOPPING_DISTANCE before their exit and count as close within twice
/// that; the palette is red, green and blue; the character opacity is set as the settings menu sets it
/// when it starts. The interaction controller is present but not ticking.
class CharacterRoom : public TestRoom {
public:
    CharacterRoom() : TestRoom(WithCloseStops()) {
        materials.trail->color = {0.5F, 0.5F, 0.5F, TEMPLATE_TRAIL_ALPHA};
        characters->characterColors = {{1.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F}};
        characters->HandleOpacityInput(1.0F);
    }

private:
    static Options WithCloseStops() {
        Options options;
        options.characterSettings.stoppingDistance = STOPPING_DISTANCE;
        options.characterSettings.closeThresholdMultiplier = 2.0F;
        return options;
    }
};

}  // namespace roomevac::testing
