/*
 * Creates, sizes, edits, recolours and deletes the simulated people, keeps their common
 * destinations and times an evacuation run. A new person stays in newCharacter while being sized
 * and joins the characters list when finished; calls meant for the whole crowd go through
 * FinishedCharacters and so pass over it until then. Opacity, look and trace settings are stored
 * as well as passed on, so people created later start with them. In a run, characters report when
 * close to their target and Update looks periodically for trapped ones; the outcome is shown once
 * both counts together cover the list. ResetCharacters ends the run.
 */
#include "characters/CharacterManager.h"

#include <algorithm>
#include <cmath>

#include "alignment/AlignmentManager.h"
#include "characters/EvacuationRecorder.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "core/ManagerQueries.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/math/Vec2.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

using managers::Device;
using managers::PointerPosition;
using managers::RecordInteraction;

namespace {

// Read afresh at each use and possibly null, so callers test the result before showing anything.
StatusTextManager* Status() {
    return ManagerCollection::statusTextManager;
}

/// The body surface: the first skinned renderer of the character, hidden nodes included.
platform::SkinnedMeshRenderer* BodyRenderer(const platform::Node& character) {
    return character.GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
}

}  // namespace

void CharacterManager::Awake() {
    ManagerCollection::characterManager = this;
}

void CharacterManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::characterManager, this);
}

// Gathers the places already claimed by others, then lets standingPlaces search around the
// person's position for a free one that also passes the walkability test below. The result is
// empty without a navigation world, without an agent, or when the search finds nothing.
std::optional<platform::Vec3> CharacterManager::FindStandingPlace(const Character& person) {
    const platform::NavigationWorld* walkable = GetScene().GetSystem<platform::NavigationWorld>();
    const platform::NavMeshAgent* agent = person.navMeshAgent.Get();
    if (walkable == nullptr || agent == nullptr) {
        return std::nullopt;
    }
    takenPlaces.clear();
    for (const platform::NodeHandle& handle : characters) {
        const platform::Node* node = handle.Get();
        const Character* other = node != nullptr ? node->GetComponent<Character>() : nullptr;
        const platform::NavMeshAgent* otherAgent = other != nullptr ? other->navMeshAgent.Get() : nullptr;
        // The person's own earlier place is left out, so it cannot block a new choice. Others
        // count by the place they have claimed, not by where they are now, which keeps a place
        // reserved while its owner is still walking to it.
        if (other != &person && otherAgent != nullptr && other->standingPlace.has_value()) {
            takenPlaces.push_back({{other->standingPlace->x, other->standingPlace->z}, otherAgent->radius});
        }
    }
    struct Query {
        const platform::NavigationWorld& walkable;
        platform::Vec3 from;
    };
    const Query query{*walkable, person.GetNode().GetPosition()};
    // It stands on the floor and steps there straight.
    const auto standable = [&query](platform::Vec2 place) {
        const platform::Vec3 there{place.x, query.from.y, place.y};
        // The straight walk has to end within 1 cm of the place, measured on the floor plane. A
        // place that is walkable in itself but lies behind a wall or gap fails here, because the
        // walk stops short of it.
        const platform::Vec3 reached = query.walkable.WalkStraight(query.from, there);
        return query.walkable.IsWalkable(there) &&
               std::hypot(reached.x - place.x, reached.z - place.y) < 0.01F;
    };
    const platform::Vec3 aim = agent->GetDestination();
    platform::Vec2 heading{aim.x - query.from.x, aim.z - query.from.z};
    const float headingLength = heading.Length();
    // Scales the direction to the destination to length 1: an offset of (3, 4) has length 5 and
    // becomes (0.6, 0.8). A person standing exactly on the destination gets a zero heading instead
    // of a division by zero.
    heading = headingLength > 0.0F ? heading * (1.0F / headingLength) : platform::Vec2{};
    const std::optional<platform::Vec2> place =
        standingPlaces.Find({query.from.x, query.from.z}, heading, agent->radius, takenPlaces, standable);
    if (!place.has_value()) {
        return std::nullopt;
    }
    // The search works on the floor plane only, so the height is taken from where the person
    // stands now.
    return platform::Vec3{place->x, query.from.y, place->y};
}

// Entries whose node has gone, or whose node has no Character, are skipped. Positions in the
// result can therefore differ from positions in the characters list, and an index into one must
// not be used on the other.
std::vector<Character*> CharacterManager::FinishedCharacters() const {
    std::vector<Character*> found;
    found.reserve(characters.size());
    for (const platform::NodeHandle& handle : characters) {
        if (const platform::Node* node = handle.Get()) {
            if (Character* character = node->GetComponent<Character>()) {
                found.push_back(character);
            }
        }
    }
    return found;
}

// ---- Creation -------------------------------------------------------------------------------------

bool CharacterManager::GetHeightAdjustmentInProgress() const {
    // The capsule is active only between the press that places a person and the one that fixes the
    // height, so its own active flag doubles as the sizing state.
    const platform::Node* capsule = characterHeightCapsule.Get();
    return capsule != nullptr && capsule->IsActiveSelf();
}

// Previews the height while the user is still pointing: the figure is rescaled at each call, but
// nothing is finished. A ray that misses the capsule leaves the last height standing.
void CharacterManager::UpdateNewCharacterHeight(platform::Node* visualizer, bool pointerController) {
    const platform::Vec3 hit = PointerPosition(pointerController, characterHeightCapsuleLayer);
    if (hit.IsNoHit()) {
        return;
    }
    if (visualizer != nullptr) {
        visualizer->SetPosition(hit);
    }
    if (HMD* hmd = Device()) {
        hmd->SetControllerRayEndPoint(hit);
    }
    SetCurrentCharacterHeight(hit.y - managers::FloorHeight());
}

void CharacterManager::SetCurrentCharacterHeight(float height) {
    if (platform::Node* node = newCharacter.Get()) {
        // The scale is relative to characterHeight, the height of the figure at scale 1. If that
        // were 1.8 m, pointing 0.9 m above the floor would give 0.5 on all three axes, so the
        // proportions stay the same.
        const float scale = height / characterHeight;
        node->SetLocalScale({scale, scale, scale});
    }
}

platform::Node* CharacterManager::GetCharacterHitByRay(bool pointerController) const {
    HMD* hmd = Device();
    return hmd != nullptr ? hmd->GetTransformHitByRay(pointerController, characterLayer) : nullptr;
}

void CharacterManager::EnterCharacterCreationMode() {
    if (GameManager* game = ManagerCollection::gameManager) {
        game->SetCreationMode(true);
    }
    if (ObstacleManager* obstacles = ManagerCollection::obstacleManager) {
        obstacles->ExitObstacleEditMode();
    }
    characterCreationMode = true;
    if (StatusTextManager* status = Status()) {
        status->ShowCharacterCreationMode();
    }
}

void CharacterManager::ExitCharacterCreationMode() {
    // The interaction controller stays in creation mode and goes back to obstacle placement.
    if (GameManager* game = ManagerCollection::gameManager) {
        game->SetCreationMode(true);
    }
    // Needed even when nobody is being edited: it goes on through RestartCharacterCreation to
    // FinalizeNewCharacter, which closes a sizing that is still open and hides the capsule.
    ExitCharacterEditMode();
    characterCreationMode = false;
    if (ObstacleManager* obstacles = ManagerCollection::obstacleManager) {
        obstacles->RestartObstaclePlacement();
    }
}

void CharacterManager::RestartCharacterCreation() {
    FinalizeNewCharacter();
    if (StatusTextManager* status = Status()) {
        status->ShowCharacterCreationMode();
    }
}

// Moves the person being sized into the characters list, from where on runs, destinations and
// settings reach it. Calling it with nobody being sized only hides the capsule, so callers need
// not check first.
void CharacterManager::FinalizeNewCharacter() {
    if (platform::Node* capsule = characterHeightCapsule.Get()) {
        capsule->SetActive(false);
    }
    platform::Node* node = newCharacter.Get();
    if (node == nullptr) {
        return;
    }
    // Switching the turning off records the starting pose.
    if (Character* character = node->GetComponent<Character>()) {
        character->SetAutoRotate(false);
    }
    characters.emplace_back(node);
    // Clearing the handle is what makes the next press in HandleCharacterCreation place another
    // person instead of resizing this one.
    newCharacter.Reset();
}

// Works in two presses told apart by newCharacter: the first, on the floor, places a person, and
// the second, on the capsule, fixes the height and finishes it. A press that misses the surface
// its step expects changes nothing, so the user can simply try again.
void CharacterManager::HandleCharacterCreation(bool pointerController, int floorLayer) {
    RecordInteraction();
    if (newCharacter.IsSet()) {
        // Sizing: the press fixes the height where the ray meets the capsule.
        const platform::Vec3 hit = PointerPosition(pointerController, characterHeightCapsuleLayer);
        if (hit.IsNoHit()) {
            return;
        }
        SetCurrentCharacterHeight(hit.y - managers::FloorHeight());
        RestartCharacterCreation();
        return;
    }
    const platform::Vec3 hit = PointerPosition(pointerController, floorLayer);
    if (!hit.IsNoHit()) {
        CreateCharacter(hit);
    }
}

void CharacterManager::CreateCharacter(const platform::Vec3& pos) {
    const std::optional<platform::Rgba> color = GetNextCharacterColor();
    platform::Node& node =
        GetScene().Instantiate(characterPrefab, pos, platform::Quat::Identity(), characterParent.Get());
    newCharacter = node;
    // Has to come before the opacity, which is written into the material each renderer has at that
    // moment; assigning the joint material afterwards would discard the joints' alpha. It also has
    // to come before the look is set, since its search leaves out hidden nodes and the sphere look
    // hides the humanoid parts.
    ApplyJointMaterial(node);
    ApplyOpacityToCharacter(node, currentMaterialOpacity, color);
    if (Character* character = node.GetComponent<Character>()) {
        SetUpNewCharacter(*character, color, pos);
        // It faces the user until it is finished.
        character->SetAutoRotate(true);
        // The person gets the destinations that exist already, in the same order as the manager's
        // list, because later removals address them by index. It does not start walking yet.
        for (const platform::Vec3& destination : currentDestinations) {
            character->AddDestination(destination, false);
        }
    }
    if (platform::Node* capsule = characterHeightCapsule.Get()) {
        capsule->SetActive(true);
        // The capsule stands where the person stands, giving the pointer ray something to hit at
        // the height the user points to.
        capsule->SetPosition(pos);
    }
}

// Shared by placing a new person and by recreating a stored one. The node must already have its
// final rotation when this runs, because SetStartingPosAndRot reads the rotation from the node and
// takes only the position as an argument.
void CharacterManager::SetUpNewCharacter(Character& character, const std::optional<platform::Rgba>& color,
                                         const platform::Vec3& startingPos) {
    character.SetCharacterManager(this);
    character.SetTraceColor(color);
    character.SetStartingPosAndRot(startingPos);
    character.SetVisualizationMode(activeVisualization);
    // The person is not in the characters list yet, so the setters that walk that list would miss
    // it; the stored trace settings are therefore handed to it directly.
    ApplyTraceSettings(character, activeTrace);
    character.SetTraceMode(activeTrace);
}

std::optional<platform::Rgba> CharacterManager::GetNextCharacterColor() const {
    if (characterColors.empty()) {
        return std::nullopt;
    }
    // Colours go round in turn by the number of finished people: with 3 colours and 5 people in
    // the list, 5 % 3 = 2 picks the third colour. This only works if the colour is fetched before
    // the new person is appended. An empty palette yields no colour, which also avoids a remainder
    // by zero.
    return characterColors[characters.size() % characterColors.size()];
}

void CharacterManager::ApplyJointMaterial(platform::Node& character) const {
    const std::vector<platform::SkinnedMeshRenderer*> skinned =
        character.GetComponentsInChildren<platform::SkinnedMeshRenderer>(false);
    // By position the second skinned renderer is the joints, after the body. A figure with fewer
    // than two is left as it is.
    if (skinned.size() >= 2) {
        skinned[1]->SetSharedMaterial(jointMaterialDefault);
    }
}

void CharacterManager::ApplyOpacityToCharacter(platform::Node& character, float opacity,
                                               const std::optional<platform::Rgba>& characterColor) const {
    // The sphere is the first mesh renderer; the skinned ones are the body, then the joints.
    platform::MeshRenderer* sphere = character.GetComponentInChildren<platform::MeshRenderer>(true);
    const std::vector<platform::SkinnedMeshRenderer*> skinned =
        character.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);

    platform::Rgba color;
    if (characterColor) {
        color = *characterColor;
    } else if (sphere != nullptr) {
        // Without a given colour the sphere's present one is kept. It has to be copied here,
        // before the shared material is replaced below and the colour goes with it.
        color = sphere->GetMaterial().color;
    }
    const std::shared_ptr<platform::Material>& bodyMaterial =
        opacity >= triggerFullOpacityThreshold ? bodyMaterialDefault : bodyMaterialTransparent;

    if (sphere != nullptr) {
        sphere->SetSharedMaterial(bodyMaterial);
        sphere->GetMaterial().color = color.WithAlpha(opacity);
    }
    if (!skinned.empty()) {
        skinned.front()->SetSharedMaterial(bodyMaterial);
        skinned.front()->GetMaterial().color = color;
    }
    // Runs over the body and the joints alike and changes only the alpha, so the joints keep their
    // own colour while fading together with the body.
    for (platform::SkinnedMeshRenderer* renderer : skinned) {
        platform::Material& material = renderer->GetMaterial();
        material.color = material.color.WithAlpha(opacity);
    }
}

// ---- Editing --------------------------------------------------------------------------------------

void CharacterManager::EnterCharacterEditMode(platform::Node* character) {
    RecordInteraction();
    if (character == nullptr) {
        return;
    }
    if (platform::SkinnedMeshRenderer* body = BodyRenderer(*character)) {
        // Saved before the edit material replaces the one that holds it; ExitCharacterEditMode
        // paints the person with this colour again.
        characterToEditColor = body->GetMaterial().color;
        body->SetSharedMaterial(bodyMaterialEditMode);
    }
    characterToEdit = character;
    // An agent follows a node moved from outside but keeps heading for its destination (after a reset,
    // its old starting place); dropping the path lets the edited character stand where it is put.
    if (const Character* edited = character->GetComponent<Character>()) {
        if (platform::NavMeshAgent* agent = edited->navMeshAgent.Get()) {
            agent->ResetPath();
        }
    }
    if (StatusTextManager* status = Status()) {
        status->ShowCharacterEditMode();
    }
}

// Also serves as the general way back to creation: with nobody being edited it skips the restoring
// part and still ends in RestartCharacterCreation, which finishes a person left half sized.
void CharacterManager::ExitCharacterEditMode() {
    RecordInteraction();
    if (platform::Node* node = characterToEdit.Get()) {
        // The edited pose is the one a reset returns to.
        if (Character* character = node->GetComponent<Character>()) {
            character->SetStartingPosAndRot(node->GetPosition());
        }
        ApplyOpacityToCharacter(*node, currentMaterialOpacity, characterToEditColor);
    }
    characterToEdit.Reset();
    RestartCharacterCreation();
}

void CharacterManager::HandleCharacterEditInput() {
    platform::Node* node = characterToEdit.Get();
    HMD* hmd = Device();
    if (node == nullptr || hmd == nullptr) {
        return;
    }
    const float dt = GetScene().GetFrameTime();

    // Left stick: over the floor along the head's horizontal axes, not renormalised, so a tilted head
    // moves the character more slowly.
    const platform::Vec2 move = hmd->GetLeftJoystickInput();
    if (const platform::Camera* head = platform::Camera::GetMain(GetScene())) {
        const platform::Vec3 right = head->GetNode().Right();
        const platform::Vec3 forward = head->GetNode().Forward();
        // The height part is zero, so the stick never lifts or sinks the person. With a level head
        // a full forward push gives a step of length 1; with the head pitched 60 degrees down the
        // horizontal part of its forward axis is 0.5, which halves the speed.
        const platform::Vec3 step{move.x * right.x + move.y * forward.x, 0.0F,
                                  move.x * right.z + move.y * forward.z};
        node->Translate(step * (characterTranslationSpeed * dt), platform::Space::world);
    }

    // Right stick: a push to the right turns the character to its right.
    const platform::Vec2 turn = hmd->GetRightJoystickInput();
    // Multiplying by the frame time makes the turn depend on how long the stick is held and not on
    // the frame rate.
    node->Rotate(platform::Vec3::Up(), turn.x * characterRotationSpeed * dt, platform::Space::self);
}

// ---- Deleting and recreating ----------------------------------------------------------------------

void CharacterManager::DeleteCharacter(platform::Node* character, bool instant) {
    RecordInteraction();
    const auto entry =
        std::find_if(characters.begin(), characters.end(),
                     [character](const platform::NodeHandle& handle) { return handle == character; });
    if (entry == characters.end()) {
        return;
    }
    // The person leaves the list at once, although its node may stay visible for the delay below.
    // From here on it is no longer counted in a run and no longer receives settings or
    // destinations.
    characters.erase(entry);
    if (character == nullptr) {
        return;  // an entry whose node had already gone
    }
    if (platform::SkinnedMeshRenderer* body = BodyRenderer(*character)) {
        // Marks the person as deleted for the time until the node is destroyed.
        body->SetSharedMaterial(bodyMaterialDeleted);
    }
    if (Character* component = character->GetComponent<Character>()) {
        component->ResetTraces();
    }
    GetScene().Destroy(*character, instant ? 0.0F : characterDeleteDestroyDelay);
}

void CharacterManager::RecreateCharacter(const platform::Vec3& localPos, const platform::Quat& localRot,
                                         const platform::Vec3& localScale) {
    const std::optional<platform::Rgba> color = GetNextCharacterColor();
    platform::Node& node = GetScene().Instantiate(characterPrefab, characterParent.Get());
    // The stored pose is relative to the parent. It has to be applied before SetUpNewCharacter,
    // which takes the world position and rotation that result from it as the starting pose.
    node.SetLocalPosition(localPos);
    node.SetLocalRotation(localRot);
    node.SetLocalScale(localScale);
    ApplyJointMaterial(node);
    ApplyOpacityToCharacter(node, currentMaterialOpacity, color);
    if (Character* character = node.GetComponent<Character>()) {
        SetUpNewCharacter(*character, color, node.GetPosition());
    }
    // No sizing and no turning to the user; the load flow adds the destinations afterwards.
    characters.emplace_back(node);
}

void CharacterManager::RemoveAllCharacters() {
    // The loop ends because each call removes one entry, including an entry whose node has already
    // gone. Taking the front afresh each time avoids walking a list that shrinks underneath.
    while (!characters.empty()) {
        DeleteCharacter(characters.front().Get(), true);
    }
    newCharacter.Reset();
    characterToEdit.Reset();
}

// ---- Destinations ---------------------------------------------------------------------------------

void CharacterManager::HandleDestinationInput(bool pointerController, int floorLayer, bool startWalking) {
    const platform::Vec3 hit = PointerPosition(pointerController, floorLayer);
    if (hit.IsNoHit()) {
        return;
    }
    RecordInteraction();
    if (!TryDeletingDestination(hit)) {
        AddDestination(hit, startWalking);
    }
}

bool CharacterManager::TryDeletingDestination(const platform::Vec3& floorPointerPos) {
    // The nearest destination within the radius (inclusive); on equal distances the earlier one.
    std::optional<std::size_t> chosen;
    float chosenDistance = 0.0F;
    for (std::size_t i = 0; i < currentDestinations.size(); ++i) {
        const float distance = platform::Vec3::Distance(floorPointerPos, currentDestinations[i]);
        // The first candidate is accepted whatever chosenDistance holds, and later ones must be
        // strictly nearer. With a radius of 0.5 and distances 0.4, 0.2 and 0.2, the first is
        // taken, the second replaces it and the third does not, so index 1 is removed.
        if (distance <= maxDestinationDeleteDistance && (!chosen || distance < chosenDistance)) {
            chosen = i;
            chosenDistance = distance;
        }
    }
    if (!chosen) {
        return false;
    }
    const std::size_t index = *chosen;
    // The indicators run parallel to the destinations, so the same index is taken out of both
    // lists. The entry is erased even if its node has already gone, as otherwise all later
    // indicators would belong to the wrong destination.
    if (index < destinationIndicators.size()) {
        if (platform::Node* indicator = destinationIndicators[index].Get()) {
            GetScene().Destroy(*indicator);
        }
        destinationIndicators.erase(destinationIndicators.begin() + static_cast<std::ptrdiff_t>(index));
    }
    currentDestinations.erase(currentDestinations.begin() + static_cast<std::ptrdiff_t>(index));
    for (Character* character : FinishedCharacters()) {
        // Each finished person holds the destinations in the manager's order, so the index is
        // valid there too.
        character->RemoveDestination(static_cast<int>(index));
    }
    return true;
}

void CharacterManager::AddDestination(const platform::Vec3& dest, bool startWalking) {
    // Only the horizontal position of the hit is used; the height is set to the floor's, so small
    // errors in the hit height do not reach the navigation targets.
    const platform::Vec3 point{dest.x, managers::FloorHeight(), dest.z};
    currentDestinations.push_back(point);
    platform::Node& indicator = GetScene().Instantiate(destinationIndicatorPrefab, point,
                                                       platform::Quat::Identity(), indicatorParent.Get());
    if (auto* line = indicator.GetComponentInChildren<platform::LineRenderer>(true)) {
        line->SetPositions({point, point + platform::Vec3::Up() * destinationIndicatorHeight});
    }
    indicator.SetActive(true);
    destinationIndicators.emplace_back(indicator);
    ApplyNewDestination(point, startWalking);
}

void CharacterManager::ApplyNewDestination(const platform::Vec3& dest, bool startWalking) {
    for (Character* character : FinishedCharacters()) {
        character->AddDestination(dest, startWalking);
    }
}

void CharacterManager::ClearDestinations() {
    for (const platform::NodeHandle& handle : destinationIndicators) {
        if (platform::Node* indicator = handle.Get()) {
            GetScene().Destroy(*indicator);
        }
    }
    destinationIndicators.clear();
    currentDestinations.clear();
    for (Character* character : FinishedCharacters()) {
        character->ClearDestinations();
    }
}

// ---- The run --------------------------------------------------------------------------------------

void CharacterManager::StartFleeing() {
    RecordInteraction();
    simulationStartTime = GetScene().GetTime();
    charactersCloseToDestination = 0;
    lastCloseTime = simulationStartTime;
    runInProgress = true;
    trappedShown = 0;
    trappedSeen = 0;
    // Due immediately, so the next Update already looks for trapped people.
    nextTrappedCheck = simulationStartTime;
    const FireManager* fires = ManagerCollection::fireManager;
    const std::vector<platform::Vec3> firePositions =
        fires != nullptr ? fires->GetFirePositions() : std::vector<platform::Vec3>{};
    std::vector<Character*> started;
    for (Character* character : FinishedCharacters()) {
        // Must be read before the call below, which sets the flag. Only people who were not yet
        // fleeing are handed to the recorder, so a repeated start does not record someone a second
        // time from the middle of a flight.
        const bool wasFleeing = character->fleeing;
        character->StartFleeing(firePositions);
        if (!wasFleeing) {
            started.push_back(character);
        }
    }
    if (EvacuationRecorder* recorder = evacuationRecorder.Get(); recorder != nullptr && !started.empty()) {
        recorder->BeginRun(started);
    }
}

// Called by a character once per flight, which is what allows a plain counter to stand for the
// number of people out. When it reaches the size of the list, the time since the start is shown.
void CharacterManager::OnCharacterCloseToDestination() {
    ++charactersCloseToDestination;
    lastCloseTime = GetScene().GetTime();
    if (static_cast<std::size_t>(charactersCloseToDestination) >= characters.size()) {
        if (StatusTextManager* status = Status()) {
            status->ShowTimer(GetScene().GetTime() - simulationStartTime);
        }
        return;
    }
    // Counted again only when the last look's trapped people would complete the run.
    if (trappedSeen > 0 &&
        static_cast<std::size_t>(charactersCloseToDestination) + static_cast<std::size_t>(trappedSeen) >=
            characters.size()) {
        ShowTrappedOutcome();
    }
}

// Compares positions only, so a person who has merely turned on the spot still counts as being at
// the start.
bool CharacterManager::GetAnyoneAwayFromStart() const {
    constexpr float STILL_THERE = 0.05F;  // metres; the crowd's own nudges stay below this
    const std::vector<Character*> finished = FinishedCharacters();
    return std::any_of(finished.begin(), finished.end(), [](const Character* character) {
        return platform::Vec3::Distance(character->GetNode().GetPosition(), character->startingPos) >
               STILL_THERE;
    });
}

int CharacterManager::CountTrapped() const {
    int trapped = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {  // often in a run: no list is built
        const Character* character = CharacterAt(i);
        trapped += character != nullptr && character->IsTrapped() ? 1 : 0;
    }
    return trapped;
}

const Character* CharacterManager::CharacterAt(std::size_t index) const {
    // Keeps the cache as long as the list, so the index is in range for both. The caller must pass
    // an index below characters.size().
    knownCharacters.resize(characters.size());
    const platform::Node* node = characters[index].Get();
    KnownCharacter& known = knownCharacters[index];
    const Character* character = known.character.Get();
    if (node == nullptr) {
        return nullptr;
    }
    // A cached component is used only while the slot still holds the same node and the component
    // is alive and sits on that node. Deleting a person shifts the later ones down a slot, so
    // their entries no longer match and are looked up again.
    if (known.node != node || character == nullptr || character->IsDestroyed() ||
        &character->GetNode() != node) {
        character = node->GetComponent<Character>();
        known = {node, platform::Handle<const Character>(character)};
    }
    return character;
}

// Active from StartFleeing until ResetCharacters. Checking repeatedly is necessary because
// becoming trapped sends no report, unlike coming close to the target.
void CharacterManager::Update() {
    // Ten looks a second are at once to the eye and spare a large crowd a pass every frame; the time
    // shown is that of the last person out, whenever the look comes.
    if (runInProgress && GetScene().GetTime() >= nextTrappedCheck) {
        nextTrappedCheck = GetScene().GetTime() + TRAPPED_CHECK_INTERVAL;
        ShowTrappedOutcome();
    }
}

void CharacterManager::ShowTrappedOutcome() {
    const int trapped = CountTrapped();
    // Stored even when nothing is shown, since OnCharacterCloseToDestination relies on it to
    // decide whether a report could complete the run.
    trappedSeen = trapped;
    // Nothing is shown while someone is still on the way: of 10 people, 6 close and 3 trapped make
    // 9, so it waits; 7 and 3 make 10. An unchanged trapped count is not shown twice, but a
    // different one is, so the display follows later changes.
    if (trapped == 0 || trapped == trappedShown ||
        static_cast<std::size_t>(charactersCloseToDestination) + static_cast<std::size_t>(trapped) <
            characters.size()) {
        return;
    }
    // Set before the status text is looked up, so the tint is applied once even if there is no
    // text to show.
    trappedShown = trapped;
    TintTrapped();
    StatusTextManager* status = Status();
    if (status == nullptr) {
        return;
    }
    if (charactersCloseToDestination == 0) {
        status->ShowNoWayOut(trapped);
    } else {
        // Uses the time of the last report instead of the present time. If the last person came
        // close 42 s after the start and the look follows a little later, 42 s is shown.
        status->ShowTimer(lastCloseTime - simulationStartTime, trapped);
    }
}

void CharacterManager::TintTrapped() {
    for (const platform::NodeHandle& handle : characters) {
        platform::Node* node = handle.Get();
        const Character* character = node != nullptr ? node->GetComponent<Character>() : nullptr;
        // People tinted earlier are left alone. Handling them again would save the tint as their
        // own colour, and UntintTrapped could then not bring the real one back.
        const bool tinted = std::any_of(tintedTrapped.begin(), tintedTrapped.end(),
                                        [&](const auto& entry) { return entry.first.Get() == node; });
        platform::SkinnedMeshRenderer* body = node != nullptr ? BodyRenderer(*node) : nullptr;
        if (character == nullptr || !character->IsTrapped() || tinted || body == nullptr) {
            continue;
        }
        // The body's colour is saved before the tint overwrites it.
        tintedTrapped.emplace_back(platform::NodeHandle(*node), body->GetMaterial().color);
        ApplyOpacityToCharacter(*node, currentMaterialOpacity, trappedTint);
    }
}

void CharacterManager::UntintTrapped() {
    for (const auto& [handle, color] : tintedTrapped) {
        if (platform::Node* node = handle.Get()) {
            // Uses the present opacity, not the one at the time of tinting, so a change made in
            // between is kept.
            ApplyOpacityToCharacter(*node, currentMaterialOpacity, color);
        }
    }
    tintedTrapped.clear();
}

void CharacterManager::ResetCharacters() {
    UntintTrapped();
    for (Character* character : FinishedCharacters()) {
        character->ResetToStartingPos();
    }
    if (FireManager* fires = ManagerCollection::fireManager) {
        fires->RemoveAllFires();
    }
    if (StatusTextManager* status = Status()) {
        status->HideTimer();
    }
    // Stops the looks for trapped people in Update. The arrival count and the start time are left
    // as they are, because StartFleeing sets them anew.
    runInProgress = false;
    trappedShown = 0;
    if (EvacuationRecorder* recorder = evacuationRecorder.Get()) {
        recorder->EndRun();
    }
}

void CharacterManager::StopNavMeshAgents() {
    for (Character* character : FinishedCharacters()) {
        character->StopNavMeshAgent();
    }
}

void CharacterManager::StartNavMeshAgents() {
    for (Character* character : FinishedCharacters()) {
        character->StartNavMeshAgent(true);
    }
}

void CharacterManager::SetAllStartingPositions() {
    for (Character* character : FinishedCharacters()) {
        // Makes the present pose of each person the one that a later reset returns to.
        character->SetStartingPosAndRot(character->GetNode().GetPosition());
    }
}

HMD::RayHit CharacterManager::GetRewindTrailRaycastHit(bool pointerController) const {
    HMD* hmd = Device();
    return hmd != nullptr ? hmd->GetControllerRaycastHit(pointerController, rewindTrailLayer) : std::nullopt;
}

// ---- Look and trace settings ----------------------------------------------------------------------

void CharacterManager::HandleOpacityInput(float opacity) {
    // An exact comparison is enough here, as the stored value is the last input itself; it spares
    // the pass over all renderers when an input repeats.
    if (opacity == currentMaterialOpacity) {
        return;
    }
    currentMaterialOpacity = opacity;
    // Without a colour each character keeps the colour its sphere has.
    for (Character* character : FinishedCharacters()) {
        ApplyOpacityToCharacter(character->GetNode(), opacity, std::nullopt);
    }
}

void CharacterManager::SetVisualizationMode(VisualizationMode mode) {
    activeVisualization = mode;
    for (Character* character : FinishedCharacters()) {
        character->SetVisualizationMode(mode);
    }
}

void CharacterManager::SetTraceMode(TraceMode mode) {
    // Has to be set before ApplyTraceSettings runs, because a missing setting is stored under
    // activeTrace. With the former mode still in place, the default would be filed under that one.
    activeTrace = mode;
    for (Character* character : FinishedCharacters()) {
        character->SetTraceMode(mode);
        ApplyTraceSettings(*character, mode);
    }
}

void CharacterManager::ApplyTraceSettings(Character& character, TraceMode mode) {
    character.SetTraceTransparency(mode, GetTraceTransparencySetting(mode));
    character.SetTraceLength(mode, TraceSeconds(GetTraceLengthSetting(mode)));
}

float CharacterManager::TraceSeconds(float lengthSetting) const {
    // Exactly 1 stands for an unlimited trace and maps to infiniteLengthVal; anything below is
    // scaled. With a lengthScale of 20, a setting of 0.5 gives 10 seconds.
    return lengthSetting == 1.0F ? static_cast<float>(infiniteLengthVal) : lengthSetting * lengthScale;
}

float CharacterManager::SetTraceLength(float length) {
    // The raw setting is stored, not the seconds, so the special value 1 is still recognised when
    // the setting is applied again. The seconds are returned to the caller.
    traceLengthSettings[activeTrace] = length;
    const float seconds = TraceSeconds(length);
    for (Character* character : FinishedCharacters()) {
        character->SetTraceLength(activeTrace, seconds);
    }
    return seconds;
}

void CharacterManager::SetTraceTransparency(float transparency) {
    traceTransparencySettings[activeTrace] = transparency;
    for (Character* character : FinishedCharacters()) {
        character->SetTraceTransparency(activeTrace, transparency);
    }
}

float CharacterManager::GetTraceLengthSetting(TraceMode mode) {
    // On the first request SetTraceLength both stores the default and passes it to the finished
    // people. It does not call back into this getter, so there is no recursion.
    if (!traceLengthSettings.contains(mode)) {
        // Stores the default under the active mode, which is the mode every caller asks for.
        SetTraceLength(defaultLengthSetting);
    }
    const auto entry = traceLengthSettings.find(mode);
    // Asked for another mode than the active one: its setting would be the default.
    return entry != traceLengthSettings.end() ? entry->second : defaultLengthSetting;
}

float CharacterManager::GetTraceTransparencySetting(TraceMode mode) {
    if (!traceTransparencySettings.contains(mode)) {
        // Works as for the length: the default is filed under the active mode and reaches the
        // finished people at the same time.
        SetTraceTransparency(defaultTransparencySetting);
    }
    const auto entry = traceTransparencySettings.find(mode);
    return entry != traceTransparencySettings.end() ? entry->second : defaultTransparencySetting;
}

}  // namespace roomevac
