#include "persistence/SaveLoadManager.h"

#include <exception>
#include <regex>
#include <utility>

#include "alignment/AlignmentManager.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "core/ManagerCollection.h"
#include "core/ManagerQueries.h"
#include "device/HMD.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/anchors/AnchorService.h"
#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Json.h"
#include "platform/storage/StorageError.h"
#include "ui/StatusTextManager.h"
#include "ui/UIManager.h"

namespace roomevac {

namespace {

// Name under which CreateNewSpatialAnchor schedules the delayed save.
constexpr const char* SAVE_SPATIAL_ANCHOR = "SaveSpatialAnchor";

// Without a status text manager the message is dropped, so callers need no check of their own;
// ReportFailure also writes its text to the log.
void ShowErrorMessage(const std::string& text) {
    if (StatusTextManager* status = ManagerCollection::statusTextManager) {
        status->ShowErrorMessage(text);
    }
}

void ShowSuccessMessage(const std::string& text) {
    if (StatusTextManager* status = ManagerCollection::statusTextManager) {
        status->ShowSuccessMessage(text);
    }
}

/// Moves each node below `parent` (nullptr: the scene root), keeping its world pose.
void Reparent(const std::vector<platform::Node*>& nodes, platform::Node* parent) {
    // Entries may be null because callers pass handle lookups straight in; a parent that is gone
    // is skipped and the others still move.
    for (platform::Node* node : nodes) {
        if (node != nullptr) {
            node->SetParent(parent, true);
        }
    }
}

}  // namespace

void SaveLoadManager::Awake() {
    ManagerCollection::saveLoadManager = this;
    // Start-up input: a directory that cannot be used fails here with its path and reason.
    persistentPath = platform::DataDirectory::Resolve(dataDirectory).string();
    // Joined before anything is saved, so that a start that comes later never tidies what this one uses.
    presence = std::make_unique<platform::DataFolderPresence>(persistentPath);
    if (presence->IsAlone()) {
        RemoveStaleTemporaryFiles();
    }
}

void SaveLoadManager::RemoveStaleTemporaryFiles() const {
    // No other start uses the folder and this one writes nothing yet: any temporary file here is what
    // a crash during a save left. With another start there, it may be one being written.
    const std::vector<std::string> stale = platform::FileStore::RemoveStaleTemporaryFiles(persistentPath);
    if (!stale.empty()) {
        platform::Log::Info("Removed " + std::to_string(stale.size()) +
                            " temporary file(s) left by an interrupted save from " + persistentPath);
    }
}

void SaveLoadManager::Start() {
    if (presence != nullptr && presence->IsAlone()) {
        RemoveUnreferencedAnchors();
        presence->Share();
    }
}

void SaveLoadManager::RemoveUnreferencedAnchors() {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    if (service == nullptr) {
        return;
    }
    try {
        const platform::DataFolderLock lock(persistentPath);
        const std::set<std::string> referenced = AnchorsReferencedByFiles();
        const std::optional<std::size_t> removed = service->RemoveStored(
            [&](const platform::Uuid& uuid) { return !referenced.contains(uuid.ToString()); });
        if (removed.value_or(0) > 0) {
            platform::Log::Info("Removed " + std::to_string(*removed) +
                                " spatial anchor(s) that no save file refers to from local storage");
        }
    } catch (const std::exception& error) {
        // Nothing is removed unless every save file could be read.
        platform::Log::Error(std::string("Kept every stored spatial anchor: ") + error.what());
    }
}

std::set<std::string> SaveLoadManager::AnchorsReferencedByFiles(const std::string& except) const {
    // Every UUID text in a save file counts, also in one that no longer parses: it may be mended.
    static const std::regex UUID_TEXT("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> referenced;
    for (const std::string& name : platform::FileStore::ListFiles(persistentPath)) {
        if (!name.starts_with(SAVE_FILE_PREFIX) || "/" + name == except) {
            continue;
        }
        const std::string text =
            platform::FileStore::ReadAll(persistentPath, name, roomevac::SaveData::MAX_FILE_BYTES);
        for (auto match = std::sregex_iterator(text.begin(), text.end(), UUID_TEXT);
             match != std::sregex_iterator(); ++match) {
            referenced.insert(match->str());
        }
    }
    return referenced;
}

void SaveLoadManager::OnDestroy() {
    ManagerCollection::Release(ManagerCollection::saveLoadManager, this);
}

// ---- Save files -------------------------------------------------------------------------------------

std::optional<std::string> SaveLoadManager::PlainFileName(const std::string& fileName) {
    // The path is the directory followed directly by the name, so only "/" + a plain name stays inside.
    if (fileName.size() < 2 || fileName.front() != '/') {
        return std::nullopt;
    }
    std::string name = fileName.substr(1);
    if (!platform::FileStore::IsPlainFileName(name)) {
        return std::nullopt;
    }
    return name;
}

// A malformed name counts as a file that does not exist, so LoadData reports it as not found.
bool SaveLoadManager::SaveFileExists(const std::string& fileName) const {
    const std::optional<std::string> name = PlainFileName(fileName);
    return name.has_value() && platform::FileStore::Exists(persistentPath, *name);
}

// Names come back with the leading "/" that PlainFileName expects, so they can be passed to
// LoadData or SaveData as they are. The filter looks at the prefix and not at the extension.
std::vector<std::string> SaveLoadManager::GetExistingSaveFileNames() const {
    std::vector<std::string> names;
    try {
        for (const std::string& name : platform::FileStore::ListFiles(persistentPath)) {
            if (name.starts_with(SAVE_FILE_PREFIX)) {
                names.push_back("/" + name);
            }
        }
    } catch (const std::exception& error) {
        // A directory that cannot be listed gives an empty list instead of an exception; the
        // reason goes to the log.
        platform::Log::Error(error.what());
    }
    return names;
}

std::string SaveLoadManager::GetNewFileName() const {
    // The count is just a first guess, since deleted files leave gaps. With files numbered 0, 1
    // and 3 the count is 3, which is taken, so the loop moves on to 4. The lower gap at 2 is not
    // filled.
    std::size_t number = GetExistingSaveFileNames().size();
    const auto nameOf = [](std::size_t n) {
        return std::string(SAVE_FILE_PREFIX) + std::to_string(n) + SAVE_FILE_EXTENSION;
    };
    while (platform::FileStore::Exists(persistentPath, nameOf(number))) {
        ++number;
    }
    return "/" + nameOf(number);
}

void SaveLoadManager::WriteSaveFile(const std::string& fileName) {
    const std::optional<std::string> name = PlainFileName(fileName);
    if (!name.has_value()) {
        platform::Log::Error("Refused save file name '" + fileName +
                             "': expected \"/\" and a plain file name");
        return;
    }
    CommitSaveFile(fileName, [&](const std::string& text) {
        const std::set<std::string> replaced = AnchorsOfFile(fileName);
        platform::FileStore::WriteAtomic(persistentPath, *name, text);
        EraseReplacedAnchors(replaced, fileName);
        return fileName;
    });
}

void SaveLoadManager::WriteNewSaveFile() {
    // The name the file will most likely get, for messages before it is taken.
    CommitSaveFile(GetNewFileName(), [&](const std::string& text) {
        // Under the lock no other start of ours takes a name; the exclusive creation also keeps
        // whatever else may write here from being overwritten.
        for (int attempt = 0; attempt < NEW_NAME_ATTEMPTS; ++attempt) {
            const std::string fileName = GetNewFileName();
            if (platform::FileStore::CreateExclusive(persistentPath, fileName.substr(1), text)) {
                return fileName;
            }
        }
        throw platform::StorageError("Cannot create a new save file in " + persistentPath +
                                     ": every name tried was taken");
    });
}

void SaveLoadManager::CommitSaveFile(const std::string& likelyName,
                                     const std::function<std::string(const std::string& text)>& write) {
    const std::optional<roomevac::SaveData> data = CollectSaveData();
    if (!data.has_value()) {
        platform::Log::Error("Cannot write a save file in " + persistentPath +
                             ": there is no saved spatial anchor to refer to");
        return;
    }
    std::string fileName;
    try {
        data->CheckLimits(persistentPath + likelyName);
        const std::string text = platform::DumpCompact(data->ToJson());
        // Other starts may save into this folder at the same time: choosing the name, writing the file
        // and changing the anchor store are one step for them.
        const platform::DataFolderLock lock(persistentPath);
        fileName = write(text);
    } catch (const std::exception& error) {
        // The old file, if any, is unchanged; the anchor made for this save would be referred to by
        // nothing, so it goes.
        EraseUnusedAnchor();
        ReportFailure(std::string("Couldn't write the save file: ") + error.what());
        return;
    }
    platform::Log::Warning("Wrote save-data to file: " + persistentPath + fileName);
    ++roomsKept;
    ShowSuccessMessage("Successfully created a save file!");
}

std::set<std::string> SaveLoadManager::AnchorsOfFile(const std::string& fileName) const {
    std::set<std::string> uuids;
    try {
        uuids.insert(ReadSaveFile(fileName).anchorUUID);
    } catch (const std::exception&) {
        // A new name, or a file that does not read: it refers to no anchor that may go.
    }
    return uuids;
}

void SaveLoadManager::EraseReplacedAnchors(const std::set<std::string>& replaced,
                                           const std::string& fileName) {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    const platform::SpatialAnchor* current = spatialAnchor.Get();
    if (service == nullptr || replaced.empty() || current == nullptr) {
        return;
    }
    std::set<std::string> unused = replaced;
    unused.erase(current->GetUuid().ToString());
    try {
        for (const std::string& uuid : AnchorsReferencedByFiles(fileName)) {
            unused.erase(uuid);
        }
    } catch (const std::exception& error) {
        platform::Log::Error(std::string("Kept the replaced save file's spatial anchor: ") + error.what());
        return;
    }
    if (unused.empty()) {
        return;
    }
    // The file is written; an anchor that stays behind only costs room in the store.
    if (!service->RemoveStored(
            [&](const platform::Uuid& uuid) { return unused.contains(uuid.ToString()); })) {
        platform::Log::Error("Kept the replaced save file's spatial anchor: " + service->GetFailureReason());
    }
}

// Throws on failure, including a refused name, and leaves the reporting to the caller; LoadData
// turns the exception into a message.
roomevac::SaveData SaveLoadManager::ReadSaveFile(const std::string& fileName) const {
    const std::optional<std::string> name = PlainFileName(fileName);
    if (!name.has_value()) {
        throw platform::StorageError("Refused save file name '" + fileName +
                                     "': expected \"/\" and a plain file name");
    }
    // Directory and name together start every parse and member error, so the message shows which
    // file was at fault.
    const std::string where = persistentPath + fileName;
    // Size is bounded while reading and nesting depth while parsing, both before FromJson looks at
    // a single member.
    const std::string text =
        platform::FileStore::ReadAll(persistentPath, *name, roomevac::SaveData::MAX_FILE_BYTES);
    return roomevac::SaveData::FromJson(platform::ParseJson(text, where, roomevac::SaveData::MAX_DEPTH),
                                        where);
}

// ---- Page operations --------------------------------------------------------------------------------

void SaveLoadManager::RestartAnchorAlignment() {
    // Clearing the flag lets the next tap in HandleAlignmentInput place the anchor; while it is
    // set, taps change nothing.
    alignmentPositionSet = false;
    inProgress = true;
}

void SaveLoadManager::SkipAnchorAlignment() {
    // Marks the position as set without moving anything, so later taps are ignored and the current
    // anchor stays as it is.
    alignmentPositionSet = true;
}

void SaveLoadManager::OnCancel() {
    inProgress = false;
    MarkersOff();
}

void SaveLoadManager::MarkersOff() {
    // Markers are held through handles, so one whose node is gone is passed over.
    for (const platform::NodeHandle& marker : positionVisualizers) {
        if (platform::Node* node = marker.Get()) {
            node->SetActive(false);
        }
    }
}

// ---- Parent hierarchy -------------------------------------------------------------------------------

void SaveLoadManager::CreateParentHierarchy() {
    // World poses are kept, so attaching does not shift the content; what changes is that the
    // parents' local poses are now relative to the anchored node, which is the form the save file
    // stores.
    Reparent({obstacleParent.Get(), characterParent.Get(), ghostParent.Get()}, saveLoadParent.Get());
}

void SaveLoadManager::DiscardParentHierarchy() {
    // The parents go to the scene root with their world poses unchanged, so the anchored node can
    // then move without them.
    Reparent({obstacleParent.Get(), characterParent.Get(), ghostParent.Get()}, nullptr);
}

// ---- Anchor alignment (save side) -------------------------------------------------------------------

void SaveLoadManager::HandleAlignmentInput(bool controller) {
    GameManager* game = ManagerCollection::gameManager;
    HMD* hmd = game != nullptr ? game->hmd : nullptr;
    if (hmd == nullptr) {
        return;
    }
    const platform::Vec3 tip = hmd->GetControllerTipPosition(controller);
    // A tip with no hit is ignored completely: it neither counts as an interaction nor uses up the
    // alignment.
    if (tip.IsNoHit()) {
        return;
    }
    // Comes before the flag test, so a tap after the position is set still counts as user
    // activity.
    game->UpdateLastInteractionTime();
    if (alignmentPositionSet) {
        return;
    }
    alignmentPosition = tip;
    // The first marker shows the chosen point. A missing marker does not stop the alignment.
    if (!positionVisualizers.empty()) {
        if (platform::Node* marker = positionVisualizers.front().Get()) {
            marker->SetPosition(tip);
            marker->SetActive(true);
        }
    }
    // From here on further taps are ignored until RestartAnchorAlignment, so one alignment places
    // one anchor.
    alignmentPositionSet = true;
    if (StatusTextManager* status = ManagerCollection::statusTextManager) {
        status->ShowAnchorAlignmentPosition();
    }
    AlignAnchor();
}

void SaveLoadManager::AlignAnchor() {
    platform::Node* anchored = saveLoadParent.Get();
    if (anchored == nullptr) {
        platform::Log::Error("Cannot place the room anchor: the save/load manager has no anchored node");
        return;
    }
    // Detach first, so that moving the anchored node never moves the content.
    if (anchored->GetChildCount() > 0) {
        DiscardParentHierarchy();
    }
    RemoveAbandonedAnchor();
    ReleaseCurrentAnchor();
    anchored->SetPosition(alignmentPosition);
    CreateParentHierarchy();
    CreateNewSpatialAnchor();
}

void SaveLoadManager::CreateNewSpatialAnchor() {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    platform::Node* anchored = saveLoadParent.Get();
    if (service == nullptr || anchored == nullptr) {
        platform::Log::Error("Cannot create a spatial anchor: the scene has no spatial anchor service");
        return;
    }
    spatialAnchor = service->CreateAnchor(*anchored);
    // The anchor is stored after spatialAnchorSaveDelay and not at once. The delayed call looks up
    // spatialAnchor again when it runs, so it does not hold on to a handle that may be gone by
    // then.
    Invoke(SAVE_SPATIAL_ANCHOR, spatialAnchorSaveDelay, [this] { SaveSpatialAnchor(); });
}

void SaveLoadManager::SaveSpatialAnchor() {
    platform::SpatialAnchor* anchor = spatialAnchor.Get();
    platform::AnchorService* service = anchor != nullptr ? anchor->GetService() : nullptr;
    if (service == nullptr) {
        return;  // The anchor was replaced or removed during the delay; its successor saves itself.
    }
    service->Save(*anchor, [self = platform::Handle<SaveLoadManager>(this), service](
                               platform::SpatialAnchor* /*saved*/, const platform::Uuid& uuid, bool success) {
        if (SaveLoadManager* manager = self.Get()) {
            // The service is the one calling: it is alive, and its reason is this request's.
            manager->SpatialAnchorSaveOnCompleteCallback(uuid, success, service->GetFailureReason());
        }
    });
}

void SaveLoadManager::SpatialAnchorSaveOnCompleteCallback(const platform::Uuid& uuid, bool success,
                                                          const std::string& reason) {
    if (success) {
        platform::Log::Warning(
            "Successfully saved spatial anchor with the following UUID to local storage: " + uuid.ToString());
        if (UIManager* ui = ManagerCollection::uiManager) {
            ui->OnSaveLoadAnchorCompleted();
        }
        if (StatusTextManager* status = ManagerCollection::statusTextManager) {
            status->ShowAnchorAlignmentDone();
        }
        return;
    }
    const std::string text =
        "The spatial anchor with the following UUID could not be saved to local storage: " + uuid.ToString();
    ReportFailure(reason.empty() ? text : text + ": " + reason);
}

// Erases the current anchor from storage and then, from the callback, aligns a new one at
// alignmentPosition. Without an anchor or its service nothing happens, and no new alignment
// starts.
void SaveLoadManager::DestroySpatialAnchor() {
    platform::SpatialAnchor* anchor = spatialAnchor.Get();
    platform::AnchorService* service = anchor != nullptr ? anchor->GetService() : nullptr;
    if (service == nullptr) {
        return;
    }
    service->Erase(
        *anchor, [self = platform::Handle<SaveLoadManager>(this)](platform::SpatialAnchor* /*erased*/,
                                                                  const platform::Uuid& uuid, bool success) {
            if (SaveLoadManager* manager = self.Get()) {
                manager->UpdateSpatialAnchorCallback(uuid, success);
            }
        });
}

void SaveLoadManager::UpdateSpatialAnchorCallback(const platform::Uuid& uuid, bool success) {
    // A failed erase is logged, and the realignment below goes on regardless.
    if (!success) {
        platform::Log::Error(
            "The spatial anchor with the following UUID could not be erased from local storage: " +
            uuid.ToString());
    }
    ReleaseCurrentAnchor();
    AlignAnchor();
}

void SaveLoadManager::EraseUnusedAnchor() {
    platform::SpatialAnchor* anchor = spatialAnchor.Get();
    platform::AnchorService* service = anchor != nullptr ? anchor->GetService() : nullptr;
    if (service == nullptr) {
        return;
    }
    // The handle must live until the erase has run; it is released then, if it is still current.
    service->Erase(*anchor, [self = platform::Handle<SaveLoadManager>(this)](
                                platform::SpatialAnchor* erased, const platform::Uuid& uuid, bool success) {
        if (!success) {
            platform::Log::Error(
                "The spatial anchor with the following UUID could not be erased from local storage: " +
                uuid.ToString());
        }
        SaveLoadManager* manager = self.Get();
        // The erase may finish after another anchor has become current, so the handle is released
        // only if it is still the one that was erased.
        if (manager != nullptr && erased != nullptr && manager->spatialAnchor.Get() == erased) {
            manager->ReleaseCurrentAnchor();
        }
    });
}

void SaveLoadManager::RemoveAbandonedAnchor() {
    const platform::SpatialAnchor* anchor = spatialAnchor.Get();
    platform::AnchorService* service = anchor != nullptr ? anchor->GetService() : nullptr;
    if (service == nullptr || !anchor->IsCreated()) {
        return;
    }
    // An anchor saved for a spot that is now given up, and that no file refers to, would only fill the
    // store; one that a file refers to (a loaded room's) stays.
    const std::string uuid = anchor->GetUuid().ToString();
    try {
        const platform::DataFolderLock lock(persistentPath);
        if (AnchorsReferencedByFiles().contains(uuid)) {
            return;
        }
        static_cast<void>(
            service->RemoveStored([&](const platform::Uuid& stored) { return stored.ToString() == uuid; }));
    } catch (const std::exception& error) {
        platform::Log::Error("Kept the spatial anchor " + uuid + ": " + error.what());
    }
}

// Destroys the handle in the scene without asking the service to erase the stored anchor, so a
// file that refers to its UUID can still find it. Calling this with no current anchor does no
// harm, which is why AlignAnchor and its callers may both do it.
void SaveLoadManager::ReleaseCurrentAnchor() {
    if (platform::SpatialAnchor* anchor = spatialAnchor.Get()) {
        if (platform::AnchorService* service = anchor->GetService()) {
            service->DestroyHandle(*anchor);
        } else {
            // A handle that belongs to no service is destroyed through the scene instead.
            GetScene().Destroy(*anchor);
        }
    }
    // Reset in every case, so later checks see that there is no current anchor.
    spatialAnchor.Reset();
}

// ---- Saving -----------------------------------------------------------------------------------------

std::optional<roomevac::SaveData> SaveLoadManager::CollectSaveData() const {
    const platform::SpatialAnchor* anchor = spatialAnchor.Get();
    const platform::Node* anchored = saveLoadParent.Get();
    const platform::Node* obstacles = obstacleParent.Get();
    const platform::Node* characters = characterParent.Get();
    // A handle that does not stand for an anchor yet has no UUID to refer to.
    if (anchor == nullptr || !anchor->IsCreated() || anchored == nullptr || obstacles == nullptr ||
        characters == nullptr) {
        return std::nullopt;
    }

    std::vector<ObstacleData> obstacleData;
    if (const ObstacleManager* obstacleManager = ManagerCollection::obstacleManager) {
        for (const platform::Node* obstacle : obstacleManager->GetObstacles()) {
            if (obstacle != nullptr) {
                obstacleData.emplace_back(*obstacle);
            }
        }
    }
    std::vector<CharacterData> characterData;
    std::vector<platform::Vec3> destinations;
    if (const CharacterManager* characterManager = ManagerCollection::characterManager) {
        for (const platform::NodeHandle& character : characterManager->GetCharacters()) {
            if (const platform::Node* node = character.Get()) {
                characterData.emplace_back(*node);
            }
        }
        for (const platform::Vec3& destination : characterManager->GetCurrentDestinations()) {
            destinations.push_back(anchored->InverseTransformPoint(destination));
        }
    }
    roomevac::SaveData data(std::move(obstacleData), std::move(characterData), ParentData(*obstacles),
                            ParentData(*characters), std::move(destinations), anchor->GetUuid());
    data.floorHeight = anchored->InverseTransformPoint({0.0F, managers::FloorHeight(), 0.0F}).y;
    if (const FireManager* fireManager = ManagerCollection::fireManager) {
        for (const platform::Vec3& fire : fireManager->GetFirePositions()) {
            data.fires.push_back(anchored->InverseTransformPoint(fire));
        }
    }
    if (const ObstacleManager* obstacleManager = ManagerCollection::obstacleManager) {
        for (const platform::NodeHandle& arcade : obstacleManager->arcades) {
            if (const platform::Node* node = arcade.Get()) {
                data.arcadeData.emplace_back(*node);
            }
        }
    }
    return data;
}

void SaveLoadManager::SaveData(const std::string& fileToOverwrite) {
    if (fileToOverwrite == CREATE_NEW_FILE) {
        WriteNewSaveFile();
    } else {
        WriteSaveFile(fileToOverwrite);
    }
    inProgress = false;
    MarkersOff();
}

// ---- Loading ----------------------------------------------------------------------------------------

void SaveLoadManager::LoadData(const std::string& fileToLoad) {
    if (!SaveFileExists(fileToLoad)) {
        ReportFailure("Save-file not found: " + persistentPath + fileToLoad);
        return;
    }
    // Read before clearing: a file that cannot be read or parsed leaves the environment as it was.
    roomevac::SaveData loaded;
    try {
        loaded = ReadSaveFile(fileToLoad);
    } catch (const std::exception& error) {
        ReportFailure(std::string("Couldn't load the save file: ") + error.what());
        return;
    }

    // Cleared here because RecreateObjectsFromSaveData adds content without removing what is
    // there.
    if (ObstacleManager* obstacleManager = ManagerCollection::obstacleManager) {
        obstacleManager->RemoveAllObstaclesAndArcades();
    }
    if (CharacterManager* characterManager = ManagerCollection::characterManager) {
        characterManager->RemoveAllCharacters();
        characterManager->ClearDestinations();
    }
    // Kept in the member because the rest of the load runs in service callbacks after this method
    // may have returned; RecreateObjectsFromSaveData reads it at the end of that chain.
    saveData = std::move(loaded);
    ReleaseCurrentAnchor();
    // The text was checked when the file was read.
    LoadSpatialAnchor(platform::Uuid::Parse(saveData.anchorUUID).value_or(platform::Uuid{}));
}

void SaveLoadManager::LoadSpatialAnchor(const platform::Uuid& uuid) {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    // No service and a refused request are treated alike and reported below. An accepted request
    // answers through the callback, where an empty result is a failure of its own.
    const bool accepted =
        service != nullptr && service->LoadUnbound({uuid}, 1, 0.0F,
                                                   [self = platform::Handle<SaveLoadManager>(this)](
                                                       const std::vector<platform::UnboundAnchor>& anchors) {
                                                       if (SaveLoadManager* manager = self.Get()) {
                                                           manager->HandleUnboundAnchor(anchors);
                                                       }
                                                   });
    if (!accepted) {
        ReportFailure("Couldn't load spatial anchor from the local storage!");
    }
}

void SaveLoadManager::HandleUnboundAnchor(const std::vector<platform::UnboundAnchor>& anchors) {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    if (anchors.empty() || service == nullptr) {
        ReportFailure(
            "The spatial anchor with the UUID from the save file could not be found in the local storage!");
        return;
    }
    // One UUID was asked for, so the first result is the one used. Finding the anchor in storage
    // does not yet place it in the room; its pose is read after localizing.
    service->Localize(anchors.front(), 0.0F,
                      [self = platform::Handle<SaveLoadManager>(this)](const platform::UnboundAnchor& anchor,
                                                                       bool success) {
                          if (SaveLoadManager* manager = self.Get()) {
                              manager->BindAnchorToSaveLoadParent(anchor, success);
                          }
                      });
}

void SaveLoadManager::BindAnchorToSaveLoadParent(const platform::UnboundAnchor& unboundAnchor, bool success) {
    platform::AnchorService* service = platform::SpatialAnchorSystem::Find(GetScene());
    // The service is asked for a pose only after a successful localization; failure, a missing
    // service and a missing pose all end in the same report.
    const std::optional<platform::AnchorPose> pose =
        success && service != nullptr ? service->GetPose(unboundAnchor) : std::nullopt;
    if (!pose.has_value()) {
        ReportFailure("The spatial anchor with the UUID from the save file could not be localized!");
        return;
    }
    platform::Node* anchored = saveLoadParent.Get();
    if (anchored == nullptr) {
        platform::Log::Error(
            "Cannot place the loaded environment: the save/load manager has no anchored node");
        return;
    }
    // The node takes the anchor's pose before the handle is attached, so that a handle the service
    // refuses to bind becomes a new anchor at that same place rather than at the old one.
    anchored->SetPosition(pose->position);
    anchored->SetRotation(pose->rotation);
    platform::SpatialAnchor& handle = service->CreateAnchor(*anchored);
    // Made the current anchor, so that a later load or alignment releases it.
    spatialAnchor = handle;
    service->Bind(unboundAnchor, handle);
    // Last, because destinations are converted with the anchored node's pose, which has to be the
    // anchor's by now.
    RecreateObjectsFromSaveData();
}

void SaveLoadManager::RecreateInFileFrame(const roomevac::SaveData& data) {
    saveData = data;
    ++roomsKept;
    if (platform::Node* anchored = saveLoadParent.Get()) {
        // The anchor spot is wherever the user touched, often well above the floor: the file's floor
        // goes to height 0, where the headless scene has its floor.
        const float floor = data.FloorHeight().value_or(0.0F);
        anchored->SetPositionAndRotation({0.0F, -floor, 0.0F}, platform::Quat::Identity());
    }
    RecreateObjectsFromSaveData();
    // The run's scenario: its arcades stand as they stood (its fires are lit by the caller).
    if (ObstacleManager* obstacleManager = ManagerCollection::obstacleManager) {
        for (const ObstacleData& arcade : data.arcadeData) {
            obstacleManager->RecreateArcade(arcade.localPos, arcade.localRot, arcade.localScale);
        }
    }
}

void SaveLoadManager::TakeFloorFromFile() {
    AlignmentManager* alignment = ManagerCollection::alignmentManager;
    const platform::Node* anchored = saveLoadParent.Get();
    const std::optional<float> floor = saveData.FloorHeight();
    // A floor the user has set is the real one; before that the file knows better than the tip.
    if (alignment == nullptr || alignment->GetFloorHeightSet() || anchored == nullptr || !floor.has_value()) {
        return;
    }
    const float height = anchored->TransformPoint({0.0F, *floor, 0.0F}).y;
    alignment->SetFloorHeightTo(height);
    // The mesh stands on the new floor before anyone is rebuilt on it, as in a headless evaluation;
    // otherwise its later rebuild would pull everyone onto it, also those saved off the floor.
    GetScene().GetOrAddSystem<platform::NavigationWorld>().BuildAt(height);
}

void SaveLoadManager::RecreateObjectsFromSaveData() {
    CreateParentHierarchy();
    TakeFloorFromFile();
    if (platform::Node* obstacles = obstacleParent.Get()) {
        obstacles->SetLocalPosition(saveData.obstacleParentData.localPos);
        obstacles->SetLocalRotation(saveData.obstacleParentData.localRot);
    }
    // The file has no ghost parent; ghosts copy the characters' local poses, so the two coincide.
    for (platform::Node* parent : {characterParent.Get(), ghostParent.Get()}) {
        if (parent != nullptr) {
            parent->SetLocalPosition(saveData.characterParentData.localPos);
            parent->SetLocalRotation(saveData.characterParentData.localRot);
        }
    }
    if (ObstacleManager* obstacleManager = ManagerCollection::obstacleManager) {
        for (const ObstacleData& obstacle : saveData.obstacleData) {
            obstacleManager->RecreateObstacle(obstacle.localPos, obstacle.localRot, obstacle.localScale);
        }
    }
    if (CharacterManager* characterManager = ManagerCollection::characterManager) {
        for (const CharacterData& character : saveData.characterData) {
            characterManager->RecreateCharacter(character.localPos, character.localRot, character.localScale);
        }
        if (const platform::Node* anchored = saveLoadParent.Get()) {
            for (const platform::Vec3& destination : saveData.destinations) {
                characterManager->AddDestination(anchored->TransformPoint(destination), false);
            }
        }
    }
    inProgress = false;
    MarkersOff();
}

// ---- Failures ---------------------------------------------------------------------------------------

void SaveLoadManager::ReportFailure(const std::string& text) {
    platform::Log::Error(text);
    ShowErrorMessage(text);
    // Closing the page also ends the save/load input (OnCancel) and returns to creation mode.
    if (UIManager* ui = ManagerCollection::uiManager) {
        ui->SetSaveLoadVisibility(false);
    }
}

}  // namespace roomevac
