#include <gtest/gtest.h>

#include <string>

#include "e2e/EvacuationRoom.h"
#include "platform/render/MeshRenderer.h"

namespace roomevac {
namespace {

using testing::EvacuationRoom;
using testing::Wall;

/// The elapsed-time panel's text; empty while it is hidden.
std::string PanelText(const EvacuationRoom& room) {
    const platform::Node* panel = room.content.statusTextManager->timerParent.Get();
    if (panel == nullptr || !panel->IsActiveInHierarchy()) {
        return "";
    }
    return panel->GetComponentInChildren<platform::TextLabel>(true)->text;
}

/// A closed ring of walls around (0, 0), 4 m across.
void AddRing(EvacuationRoom& room) {
    room.AddWall({0.0F, 2.0F, 4.2F, 0.2F});
    room.AddWall({0.0F, -2.0F, 4.2F, 0.2F});
    room.AddWall({2.0F, 0.0F, 0.2F, 4.2F});
    room.AddWall({-2.0F, 0.0F, 0.2F, 4.2F});
}

// Those who can get out do, the time shows when the last of them is out, and a line says how many cannot.
TEST(TrappedInSession, ElapsedTimeOfThoseOutAndHowManyCannotGetOut) {
    EvacuationRoom room;
    AddRing(room);
    room.AddPerson({-0.5F, 0.0F, 0.0F});
    room.AddPerson({0.5F, 0.0F, 0.0F});
    room.AddPerson({-4.0F, 0.0F, 0.0F});
    room.AddExit({0.0F, 0.0F, 6.0F});
    EXPECT_FALSE(room.Evacuate(15.0F));
    EXPECT_EQ(room.Arrived(), 1U);
    EXPECT_EQ(room.content.characterManager->CountTrapped(), 2);
    const std::string text = PanelText(room);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "2 people cannot reach an exit") << text;
    ASSERT_TRUE(room.ShownElapsedTime().has_value()) << text;
    EXPECT_NEAR(*room.ShownElapsedTime(), room.LastReachedExit(), EvacuationRoom::FRAME + 0.006F);
    EXPECT_EQ(room.PointsInsideWalls(), 0);

    // Those who cannot get out are tinted until the reset gives them their own colour back.
    const auto shown = [](const Character* person) {
        return person->GetNode()
            .GetComponentInChildren<platform::MeshRenderer>(true)
            ->GetMaterial()
            .color.WithAlpha(1.0F);
    };
    const platform::Rgba tint = room.content.characterManager->trappedTint;
    const platform::Rgba own = shown(room.People()[2]);
    EXPECT_EQ(shown(room.People()[0]), tint);
    EXPECT_EQ(shown(room.People()[1]), tint);
    EXPECT_NE(own, tint);
    const platform::Rgba firstOwn = room.content.characterManager->characterColors.at(0).WithAlpha(1.0F);
    room.content.characterManager->ResetCharacters();
    room.Tick(1);
    EXPECT_EQ(shown(room.People()[0]), firstOwn);
    EXPECT_EQ(shown(room.People()[2]), own);
}

// When nobody can leave, the panel says so at once instead of waiting for ever.
TEST(TrappedInSession, NobodyCanGetOutIsShownAtOnce) {
    EvacuationRoom room;
    AddRing(room);
    room.AddPerson({-0.5F, 0.0F, 0.0F});
    room.AddExit({0.0F, 0.0F, 6.0F});
    EXPECT_FALSE(room.Evacuate(0.5F));
    EXPECT_EQ(PanelText(room), "Nobody can get out:\n1 person cannot reach an exit");
}

}  // namespace
}  // namespace roomevac
