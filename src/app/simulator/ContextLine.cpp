/*
 * Chooses the one line of help that fits what the user can do at the moment. For tests the scene's
 * state in a fixed order and the first match wins: save or load, open menu, demo mode, exits,
 * floor height, room alignment, then people or obstacles. Several of these can hold at once, so
 * moving a test changes which hint shows. The step functions refine the chosen state in the same
 * way, and everything is read afresh from the scene's managers, which must exist because they are
 * dereferenced unchecked.
 */
#include "app/simulator/ContextLine.h"

#include "alignment/AlignmentManager.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "core/GameManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

// Indexed by the number of corners already collected, which is also the index of the next one:
// after 1 corner the hint asks for "front right".
constexpr const char* CORNERS[] = {"front left", "front right", "back right"};

bool Shown(const platform::NodeHandle& node) {
    const platform::Node* n = node.Get();
    return n != nullptr && n->IsActiveInHierarchy();
}

std::string SaveLoadStep(const DefaultScene& scene) {
    const UIManager& ui = *scene.uiManager;
    // Tested first, so the anchor's state matters only when saving.
    if (ui.loadingNotSaving) {
        return "Load: pick a file in the list, click Continue (G closes the menu)";
    }
    if (scene.saveLoadManager->alignmentPositionSet) {
        return "Save: the room anchor is placed; click Continue once it is saved";
    }
    return "Save: aim beside the menu at a surface, T places the room anchor there, then click Continue";
}

std::string DemoStep(const DefaultScene& scene) {
    // A chosen trail takes precedence over the timer panel, so the rewind keys stay on show after
    // a run has ended.
    if (scene.gameManager->currentRewindable.Get() != nullptr) {
        return "Rewind: Left/Right arrow step through the run, Space halts or resumes, 2 clears the choice";
    }
    if (Shown(scene.statusTextManager->timerParent)) {
        return "Run over: G at a trail rewinds it, 2 resets the run, V leaves demo mode";
    }
    return "Demo: left click places a fire, right click an arcade, Space starts the run, V leaves demo mode";
}

std::string CharacterStep(const CharacterManager& characters) {
    // Tested before edit mode, so the height hint wins when both are on.
    if (characters.GetHeightAdjustmentInProgress()) {
        return "Person height: aim at the wanted height, Space sets it";
    }
    if (characters.GetEditModeActive()) {
        return "Edit person: arrow keys move, J/L turn, 2 ends the edit";
    }
    return "People: aim at the floor, Space places a person; 2 edits, M deletes the pointed one; G: menu "
           "(obstacles, exits, demo)";
}

std::string ObstacleStep(const ObstacleManager& obstacles) {
    if (obstacles.GetHeightAdjustmentInProgress()) {
        return "Obstacle height: aim at the wanted height, Space sets it";
    }
    if (obstacles.GetEditModeActive()) {
        return "Edit obstacle: arrow keys move, J/L turn, 2 ends the edit";
    }
    const int corner = obstacles.obstaclePositionsCollected;
    // Keeps the index inside CORNERS. Counts of 0 and of 3 or more fall through to the hint for
    // starting an obstacle.
    if (corner > 0 && corner < 3) {
        return std::string("Obstacle: aim at its ") + CORNERS[corner] + " corner on the floor, Space";
    }
    return "Obstacles: aim at the front left corner on the floor, Space; 2 edits, M deletes the pointed one; "
           "G: menu (people, exits, demo)";
}

std::string AlignmentStep(int point) {
    // Named by what stands there, not by left or back, which depend on where one faces.
    constexpr const char* POINTS[] = {
        "the floor in the middle of the room, beside the table",
        "the floor corner where the sofa's wall meets the shelf's wall (behind the sofa's end)",
        "the floor along the sofa's wall, past the sofa and 1.5 m or more from that corner"};
    // `point` is the number of points already taken, so 0 reads "1/3" and 2 reads "3/3". At 3 all
    // are taken and the hint turns to checking the outline.
    if (point < 3) {
        return "Room alignment " + std::to_string(point + 1) + "/3: T touches " + POINTS[point];
    }
    return "Room alignment: check the outline (O: overview), Space lays the room model over the room";
}

}  // namespace

std::string ContextLine::For(const DefaultScene& scene) {
    const GameManager& game = *scene.gameManager;
    const AlignmentManager& alignment = *scene.alignmentManager;
    // Goes before the menu test, whose general hint would otherwise hide the save or load step
    // while the menu is open.
    if (scene.saveLoadManager->GetInProgress()) {
        return SaveLoadStep(scene);
    }
    if (Shown(scene.uiManager->controllerUI)) {
        return "Menu: aim with the mouse, click a control; G closes the menu";
    }
    if (game.demoMode) {
        return DemoStep(scene);
    }
    if (!game.creationMode) {
        return "Exits: aim at the floor, Space adds or removes an exit; V enters demo mode; G: menu";
    }
    if (!alignment.GetFloorHeightSet()) {
        return "Floor: T touches the floor under the cross-hair (N first: three-point room alignment)";
    }
    // The limit includes 3 so that AlignmentStep can still show its outline hint; from 4 on, the
    // hints move to people and obstacles.
    if (game.performObjectAlignment && alignment.GetAlignmentPositionsCollected() <= 3) {
        return AlignmentStep(alignment.GetAlignmentPositionsCollected());
    }
    return scene.characterManager->GetCreationMode() ? CharacterStep(*scene.characterManager)
                                                     : ObstacleStep(*scene.obstacleManager);
}

}  // namespace roomevac
