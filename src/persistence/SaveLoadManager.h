#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "persistence/SaveData.h"
#include "platform/anchors/SpatialAnchor.h"
#include "platform/anchors/UnboundAnchor.h"
#include "platform/anchors/Uuid.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/storage/DataFolderLock.h"

namespace roomevac {

/// Saves the environment (obstacles, characters, destinations) into numbered JSON files together with
/// a spatial anchor, and loads it back at the same place of the room.
///
/// All content hangs below three parents. Saving: the user touches the anchor spot with the controller
/// tip; the anchored node `saveLoadParent` moves there, the parents are hung below it keeping their
/// place, and it gets a new spatial anchor that is saved after `spatialAnchorSaveDelay`; the file holds
/// the content relative to the anchored node and the anchor's UUID. Loading: the anchor is fetched by
/// UUID and localised, the anchored node is put at its pose and the content is rebuilt below it. The
/// anchor service's completions arrive in later frames; each acts on the state of that moment.
///
/// Inside the system a save file is named by "/" and its file name ("/environment0.json"); its path
/// is `persistentPath` followed by that name.
class SaveLoadManager : public platform::Component {
public:
    /// The file-list entry, and `SaveData` argument, that asks for a new file.
    static constexpr const char* CREATE_NEW_FILE = "Create new file";
    /// Save files are the files whose names begin with this.
    static constexpr const char* SAVE_FILE_PREFIX = "environment";
    /// Extension of the save files this manager names.
    static constexpr const char* SAVE_FILE_EXTENSION = ".json";

    // Scene settings.
    platform::NodeHandle saveLoadParent;   ///< Anchored node: has the anchor, and the parents once aligned.
    platform::NodeHandle obstacleParent;   ///< Parent of obstacles and arcades (the obstacle manager's).
    platform::NodeHandle characterParent;  ///< Parent of the characters (the character manager's).
    platform::NodeHandle ghostParent;      ///< Parent of the ghost copies.
    std::vector<platform::NodeHandle> positionVisualizers;  ///< Markers; entry 0 marks the anchor spot.
    float spatialAnchorSaveDelay = 1.0F;  ///< Seconds from creating an anchor to saving it. [Limit: >= 0]
    /// The data directory chosen at start-up (the --data-dir flag); none: the platform's default,
    /// $XDG_DATA_HOME/roomevac, else ~/.local/share/roomevac. Read once at creation.
    std::optional<std::string> dataDirectory;

    // Run-time state.
    platform::Vec3 alignmentPosition;   ///< The chosen anchor spot, world, metres.
    bool alignmentPositionSet = false;  ///< A spot has been taken (or skipped); further presses are ignored.
    bool inProgress = false;            ///< The save/load page has taken over the primary button.
    std::string persistentPath;         ///< Persistent data directory, absolute, no trailing separator.
    roomevac::SaveData saveData;        ///< The record of the latest load, kept until its content is rebuilt.
    std::uint64_t roomsKept = 0;        ///< Counts the saves written and the loads rebuilt.
    platform::Handle<platform::SpatialAnchor> spatialAnchor;  ///< The current anchor on `saveLoadParent`.

    // The save/load page.
    /// Writes the environment into `fileToOverwrite`, or into a new file for CREATE_NEW_FILE; ends the
    /// page's input.
    void SaveData(const std::string& fileToOverwrite);
    /// Clears the environment, reads `fileToLoad` and asks for its anchor; the content is rebuilt once
    /// the anchor is localised. A missing file is reported and leaves the environment untouched.
    void LoadData(const std::string& fileToLoad);
    /// Rebuilds the content of `data`, with its arcades, in the file's own frame: the anchored node stands
    /// unturned above the world origin so that the file's floor is at height 0, and no anchor is asked
    /// for. Headless evaluations use it.
    void RecreateInFileFrame(const roomevac::SaveData& data);
    /// Before the user has set the floor, puts it at the loaded file's floor, so that what is rebuilt
    /// stands on it.
    void TakeFloorFromFile();
    /// The primary button while in progress: takes the controller tip as the anchor spot (once) and
    /// creates and saves the anchor there.
    void HandleAlignmentInput(bool controller);
    /// Waits for a new anchor spot: `alignmentPositionSet` false, `inProgress` true.
    void RestartAnchorAlignment();
    /// No anchor spot is wanted: `alignmentPositionSet` true.
    void SkipAnchorAlignment();
    [[nodiscard]] bool GetInProgress() const { return inProgress; }
    /// Ends the page's input and hides the markers; anchor, parents and content stay.
    void OnCancel();
    /// The environment as a save record; none (nothing to write) without a current anchor that has a UUID.
    [[nodiscard]] std::optional<roomevac::SaveData> CollectSaveData() const;
    /// Erases the current anchor from local storage, then makes a new one at `alignmentPosition`.
    void DestroySpatialAnchor();

    // Save files.
    /// "/" + name of every file directly in `persistentPath` whose name begins with SAVE_FILE_PREFIX,
    /// in listing order.
    [[nodiscard]] std::vector<std::string> GetExistingSaveFileNames() const;
    /// "/environmentN.json" with N from the number of save files upwards, the first that is not taken.
    [[nodiscard]] std::string GetNewFileName() const;
    /// Writes the environment into `fileName` ("/" + a plain file name), logs it and shows the success
    /// message. A file that cannot be written is reported with its name and the reason, the old file
    /// stays as it was and the anchor made for this save is erased. The anchor of the file it replaces
    /// is removed from local storage unless another save file refers to it.
    void WriteSaveFile(const std::string& fileName);
    /// As WriteSaveFile, into a new file named as GetNewFileName says, created only where no file is.
    void WriteNewSaveFile();
    /// Reads and parses `fileName` ("/" + a plain file name). Throws platform::StorageError or
    /// platform::JsonError naming the file when it cannot be read or is not a save record.
    [[nodiscard]] roomevac::SaveData ReadSaveFile(const std::string& fileName) const;

protected:
    void Awake() override;
    /// A start that is alone in its data folder removes the stored anchors that no save file refers
    /// to: those of interrupted or abandoned saves.
    void Start() override;
    void OnDestroy() override;

private:
    /// New names tried before a save gives up; others take names only if they skip the folder's lock.
    static constexpr int NEW_NAME_ATTEMPTS = 1000;

    std::unique_ptr<platform::DataFolderPresence> presence;  ///< This start's use of the data folder.

    /// Under the data folder's lock, `write` puts the text of the collected environment into a file and
    /// returns its name; success or failure is then logged and shown. `likelyName` names the file in
    /// messages about the environment itself.
    void CommitSaveFile(const std::string& likelyName,
                        const std::function<std::string(const std::string& text)>& write);
    /// The UUID texts that the save files refer to, but for the file `except` ("/" + name). Throws
    /// StorageError when a save file cannot be read.
    [[nodiscard]] std::set<std::string> AnchorsReferencedByFiles(const std::string& except = {}) const;
    /// The anchor UUID of a save file that reads; none for a missing or damaged one.
    [[nodiscard]] std::set<std::string> AnchorsOfFile(const std::string& fileName) const;
    /// Removes from local storage the anchors of a replaced file that no save file refers to any more.
    void EraseReplacedAnchors(const std::set<std::string>& replaced, const std::string& fileName);
    void RemoveUnreferencedAnchors();
    void RemoveStaleTemporaryFiles() const;
    /// The plain file name inside `persistentPath` of a "/"-prefixed save file name; none for a name
    /// that would reach outside the directory.
    [[nodiscard]] static std::optional<std::string> PlainFileName(const std::string& fileName);
    [[nodiscard]] bool SaveFileExists(const std::string& fileName) const;
    void MarkersOff();

    // Parent hierarchy.
    void CreateParentHierarchy();
    void DiscardParentHierarchy();

    // Anchor alignment (save side).
    void AlignAnchor();
    void CreateNewSpatialAnchor();
    void SaveSpatialAnchor();
    /// `reason`: the service's words for a failure, shown after the message.
    void SpatialAnchorSaveOnCompleteCallback(const platform::Uuid& uuid, bool success,
                                             const std::string& reason = {});
    void UpdateSpatialAnchorCallback(const platform::Uuid& uuid, bool success);
    /// Destroys the current anchor's handle, if any; the stored anchor stays.
    void ReleaseCurrentAnchor();
    /// Removes the current anchor from local storage when no save file refers to it: its spot is
    /// given up for a new one.
    void RemoveAbandonedAnchor();
    /// Erases the current anchor from storage and releases its handle: no file refers to it.
    void EraseUnusedAnchor();

    // Loading.
    void LoadSpatialAnchor(const platform::Uuid& uuid);
    void HandleUnboundAnchor(const std::vector<platform::UnboundAnchor>& anchors);
    void BindAnchorToSaveLoadParent(const platform::UnboundAnchor& unboundAnchor, bool success);
    void RecreateObjectsFromSaveData();

    /// Logs `text` as an error, shows it as the error message and closes the save/load page.
    static void ReportFailure(const std::string& text);
};

}  // namespace roomevac
