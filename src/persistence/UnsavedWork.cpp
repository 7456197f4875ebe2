/*
 * Reduces the room to a list of floats and compares it with the list kept from the start or the
 * last save or load. Start takes the first list; Update watches the save manager's `roomsKept`
 * counter and takes a new one in the Update after it sees a change. WouldBeLost changes nothing
 * and can be asked at any time between.
 */
#include "persistence/UnsavedWork.h"

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "characters/EvacuationRecorder.h"
#include "core/ManagerCollection.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "persistence/SaveLoadManager.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace roomevac {

namespace {

void Append(std::vector<float>& out, const platform::Vec3& v) {
    out.insert(out.end(), {v.x, v.y, v.z});
}

// Ten floats per node: three for position, four for rotation, three for scale.
void AppendPose(std::vector<float>& out, const platform::Node& node) {
    Append(out, node.GetPosition());
    const platform::Quat rotation = node.GetRotation();
    out.insert(out.end(), {rotation.x, rotation.y, rotation.z, rotation.w});
    Append(out, node.GetLocalScale());
}

}  // namespace

bool UnsavedWork::WouldBeLost() const {
    const CharacterManager* characters = ManagerCollection::characterManager;
    const EvacuationRecorder* recorder =
        characters != nullptr ? characters->evacuationRecorder.Get() : nullptr;
    const EvacuationResults* run = recorder != nullptr ? recorder->GetLastRun() : nullptr;
    // A run starting at exactly `keptAt` counts as new.
    if (run != nullptr && run->startTime >= keptAt) {
        return true;
    }
    // The comparison is exact, so the smallest move or a changed order of the same items counts as
    // a difference.
    return Fingerprint() != kept;
}

void UnsavedWork::Start() {
    Keep();
}

void UnsavedWork::Update() {
    // Tested before the counter below; the other way round, the flag would be used up in the frame
    // that set it.
    if (keepNextFrame) {
        Keep();
        keepNextFrame = false;
    }
    const SaveLoadManager* saveLoad = ManagerCollection::saveLoadManager;
    if (saveLoad != nullptr && saveLoad->roomsKept != seenKeeps) {
        seenKeeps = saveLoad->roomsKept;
        keepNextFrame = true;
    }
}

void UnsavedWork::Keep() {
    kept = Fingerprint();
    keptAt = GetScene().GetTime();
}

std::vector<float> UnsavedWork::Fingerprint() {
    std::vector<float> out;
    if (const ObstacleManager* obstacles = ManagerCollection::obstacleManager) {
        for (const platform::Node* obstacle : obstacles->GetObstacles()) {
            AppendPose(out, *obstacle);
        }
        // Negative markers part the lists: one obstacle gives ten floats then -1, one arcade gives
        // -1 then ten floats.
        out.push_back(-1.0F);
        for (const platform::NodeHandle& arcade : obstacles->arcades) {
            if (const platform::Node* node = arcade.Get()) {
                AppendPose(out, *node);
            }
        }
    }
    out.push_back(-2.0F);
    if (const CharacterManager* characters = ManagerCollection::characterManager) {
        for (const platform::NodeHandle& handle : characters->characters) {
            const platform::Node* node = handle.Get();
            if (const Character* person = node != nullptr ? node->GetComponent<Character>() : nullptr) {
                // The starting place, not the present one, so walking alone makes no difference.
                Append(out, person->startingPos);
                Append(out, node->GetLocalScale());
            }
        }
        out.push_back(-3.0F);
        for (const platform::Vec3& exit : characters->GetCurrentDestinations()) {
            Append(out, exit);
        }
    }
    out.push_back(-4.0F);
    if (const FireManager* fires = ManagerCollection::fireManager) {
        for (const platform::Vec3& fire : fires->firePositions) {
            Append(out, fire);
        }
    }
    return out;
}

}  // namespace roomevac
