#pragma once

#include <gtest/gtest.h>

#include "support/TestRoom.h"

namespace roomevac::testing {

/// A test room for obstacles and fires on a 20 m x 20 m floor: no people and no navigation mesh. The
/// interaction controller is present but not ticking, so only the calls a test makes act; its
/// `lastInteraction` shows when the cooldown was restarted.
class EnvironmentRoom : public ::testing::Test, public TestRoom {
protected:
    EnvironmentRoom() : TestRoom(WithoutPeople()) {}

private:
    static Options WithoutPeople() {
        Options options;
        options.managers.characters = false;
        options.navigation = false;
        options.floorSize = 20.0F;
        return options;
    }
};

}  // namespace roomevac::testing
