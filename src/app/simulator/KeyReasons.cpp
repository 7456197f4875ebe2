/*
 * Turns a control and the scene's present state into a sentence on why the press does nothing, or
 * into none. WhyNot sends the control to the checks for the buttons it stands for, and each check
 * goes from the broadest condition to the narrowest, so the first sentence found names what has to
 * be cleared up first. Sure and Unsure set the flag by which the caller decides when to show the
 * sentence. The scene is only read here, so the answer holds just for the moment of the call.
 */
#include "app/simulator/KeyReasons.h"

#include <algorithm>

#include "alignment/AlignmentManager.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "core/GameManager.h"
#include "device/Quest2HMD.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "platform/xr/DesktopInputState.h"
#include "ui/UIManager.h"

namespace roomevac {
namespace {

using platform::DesktopKey;
using platform::DesktopMouseButton;
using Reason = std::optional<KeyReasons::Reason>;

Reason Sure(std::string text) {
    return KeyReasons::Reason{std::move(text), true};
}
Reason Unsure(std::string text) {
    return KeyReasons::Reason{std::move(text), false};
}

// Keys and mouse buttons are numbered by two separate enums, so the same index can mean either;
// the mouse flag has to be tested as well.
bool Is(const PressHolder::Control& control, DesktopKey key) {
    return !control.mouse && control.index == static_cast<int>(key);
}

// Uses the layers that a placement in the present mode accepts. In demo mode these are the fire
// surfaces, which is why the mouse button's sentence names obstacles beside the floor.
bool PointsAtFloor(const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    const int layers = game.demoMode ? game.fireSpawnLayers : game.floorLayer;
    return !content.hmd->GetFloorPointerPosController(game.primaryController, layers).IsNoHit();
}

bool InSetUpStep(const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    const AlignmentManager& alignment = *content.alignmentManager;
    // Counts 0 to 2 still wait for a point and 3 waits for the press that lays the model, so the
    // alignment is over only when the count passes 3. PointerAim::ActionLayers uses the same
    // limit, and the two have to change together.
    return !alignment.GetFloorHeightSet() ||
           (game.performObjectAlignment && alignment.GetAlignmentPositionsCollected() <= 3);
}

// In demo mode the press starts the run, so this looks for people, then exits, then someone still
// to start. Outside demo mode it places or confirms something, which needs the cross-hair on the
// floor except during set-up and sizing.
Reason WhyNotPrimary(const std::string& key, const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    const CharacterManager& characters = *content.characterManager;
    if (game.demoMode) {
        // With a rewindable selected the press is not about starting a run, so none of the
        // sentences below would fit.
        if (game.currentRewindable.Get() != nullptr) {
            return std::nullopt;
        }
        const auto people = characters.GetCharacters();
        if (people.empty()) {
            return Sure(key +
                        ": no people to run; place them in creation mode (V leaves demo mode, G: menu)");
        }
        if (characters.GetCurrentDestinations().empty()) {
            return Sure(
                key + ": no exits for the people to run to; add them in the exits step (V leaves demo mode)");
        }
        // True only if nobody is left to start: of three people with one not yet fleeing, the
        // result is false and no reason is given. A person whose node is gone or has no Character
        // counts as started, so it cannot hide the sentence. An empty list would also give true,
        // which is why it is handled above.
        const bool allStarted =
            std::all_of(people.begin(), people.end(), [](const platform::NodeHandle& person) {
                const platform::Node* node = person.Get();
                const Character* character = node != nullptr ? node->GetComponent<Character>() : nullptr;
                return character == nullptr || character->fleeing;
            });
        if (allStarted) {
            return Sure(key + ": the run has started already; 2 resets it");
        }
        return std::nullopt;
    }
    // A height is set where the gaze meets the box or the person being sized, above the floor.
    const bool sizing = content.obstacleManager->GetHeightAdjustmentInProgress() ||
                        content.characterManager->GetHeightAdjustmentInProgress();
    if (!InSetUpStep(content) && !sizing && !PointsAtFloor(content)) {
        return Sure(key + ": the cross-hair is not on the floor; aim at the floor");
    }
    return std::nullopt;
}

// Shared by the edit keys and the delete key; deletes picks the wording and whether there is a
// reason at all. In the exits step, for instance, the delete key gets a sentence and the edit keys
// get none.
Reason WhyNotSecondaryOrOption(const std::string& key, bool deletes, const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    if (game.demoMode) {
        return deletes ? Reason(KeyReasons::Reason{
                             key + ": deletes only in creation mode; in demo mode 2 resets the run"})
                       : std::nullopt;
    }
    if (!game.creationMode) {
        return deletes ? Sure(key + ": nothing to delete in the exits step; Space on an exit removes it")
                       : std::nullopt;
    }
    if (InSetUpStep(content)) {
        // Unsure from here on, because whether the press finds a target is known only once the
        // system has had its chance at it.
        return Unsure(key + ": finish the floor and the room alignment first");
    }
    const bool people = content.characterManager->GetCreationMode();
    // An unfinished placement comes before the advice to aim, since aiming at something else would
    // not help until it is finished.
    if (content.obstacleManager->GetCreationInProgress() ||
        content.characterManager->GetHeightAdjustmentInProgress()) {
        return Unsure(key + ": finish the " + std::string(people ? "person" : "obstacle") +
                      " being placed first (Space)");
    }
    const std::string what = people ? "a person" : "an obstacle";
    return Unsure(key + ": aim at " + what + " to " + (deletes ? "delete" : "edit") + " it");
}

}  // namespace

// Space, 1 and 3 share the primary checks, and 2 and 4 the secondary ones. An open save page is
// tested first, since it overrides the meaning of every control below.
Reason KeyReasons::WhyNot(const PressHolder::Control& control, const DefaultScene& content) {
    const GameManager& game = *content.gameManager;
    if (content.saveLoadManager->GetInProgress()) {
        return std::nullopt;  // the save page says what it takes
    }
    if (control.mouse) {
        const bool left = control.index == static_cast<int>(DesktopMouseButton::left);
        const std::string key = left ? "Left click" : "Right click";
        if (!game.demoMode) {
            return Sure(key + ": fires and arcades are placed in demo mode (V from the exits step)");
        }
        if (!PointsAtFloor(content)) {
            return Sure(key + ": the cross-hair is not on the floor or an obstacle");
        }
        return std::nullopt;
    }
    if (Is(control, DesktopKey::v) || Is(control, DesktopKey::z) || Is(control, DesktopKey::c)) {
        const std::string key = Is(control, DesktopKey::v) ? "V" : Is(control, DesktopKey::z) ? "Z" : "C";
        // Z and C arrive as separate controls, so one alone cannot tell whether the other follows.
        // The sentence is therefore unsure and is dropped if the pair is accepted in time.
        if (!Is(control, DesktopKey::v)) {
            return Unsure(key + ": demo mode needs both stick clicks (Z and C together, or V)");
        }
        if (game.creationMode && !game.demoMode) {
            return Sure(
                "V: demo mode starts from the exits step; G, then the menu's creation mode switch off");
        }
        return std::nullopt;
    }
    if (Is(control, DesktopKey::space) || Is(control, DesktopKey::digit1) ||
        Is(control, DesktopKey::digit3)) {
        return WhyNotPrimary(Is(control, DesktopKey::space)    ? "Space"
                             : Is(control, DesktopKey::digit1) ? "1"
                                                               : "3",
                             content);
    }
    if (Is(control, DesktopKey::digit2) || Is(control, DesktopKey::digit4)) {
        return WhyNotSecondaryOrOption(Is(control, DesktopKey::digit2) ? "2" : "4", false, content);
    }
    if (Is(control, DesktopKey::m)) {
        if (game.demoMode) {
            return Sure("M: the option button has nothing to do in demo mode");
        }
        return WhyNotSecondaryOrOption("M", true, content);
    }
    // T ends here, as does any control not handled above: no reason is offered for it.
    return std::nullopt;
}

std::string KeyReasons::WhyNoMenu() {
    return "G: the menu opens outside demo mode (V leaves it); in demo mode G at a trail rewinds";
}

}  // namespace roomevac
