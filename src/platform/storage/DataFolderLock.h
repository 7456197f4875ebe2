#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// An advisory lock (flock) on a data folder, held for the life of the object: every start of the
/// application that changes files of the folder takes it first, so that choosing a name, writing a
/// file and changing the anchor store are one step for the other starts. Nested locks of one folder
/// in one process share the first one. Main thread only.
class DataFolderLock {
public:
    /// Name of the lock file in the folder; hidden, so that it is listed with no kind of saved file.
    static constexpr const char* LOCK_FILE_NAME = ".roomevac.lock";

    /// Waits for the lock. Throws StorageError naming the folder and the reason when the lock file
    /// cannot be opened (the folder is gone, read-only without a lock file, ...).
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    std::string key;
};

/// Marks a start of the application as a user of a data folder for as long as the object lives
/// (a shared flock on its own lock file). Only a start that finds no other user may tidy what the
/// others may still be using, such as anchors saved for a file that is not written yet.
class DataFolderPresence {
public:
    static constexpr const char* LOCK_FILE_NAME = ".roomevac.users";

    /// Joins the folder's users; `IsAlone` tells whether no other start was using it. A folder
    /// whose lock file cannot be opened gives a presence that is not alone, so nothing is tidied.
    explicit DataFolderPresence(const std::filesystem::path& folder);
    ~DataFolderPresence();
    DataFolderPresence(const DataFolderPresence&) = delete;
    DataFolderPresence& operator=(const DataFolderPresence&) = delete;

    [[nodiscard]] bool IsAlone() const { return alone; }
    /// Ends the exclusive use that an alone start holds until now; from then on other starts may join.
    void Share();

private:
    int descriptor = -1;
    bool alone = false;
};

}  // namespace platform
