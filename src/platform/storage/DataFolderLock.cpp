#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>

#include "platform/storage/StorageError.h"

namespace platform {
namespace {

struct HeldLock {
    int descriptor = -1;
    int depth = 0;
};

/// Locks held by this process, by lock file (device and inode): flock conflicts between two
/// descriptors of one process too.
std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

/// The lock file, opened for writing if it can be, else for reading (a read-only folder that has one).
int OpenLockFile(const std::filesystem::path& path) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0 && (errno == EROFS || errno == EACCES)) {
        const int openError = errno;
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            errno = openError;
        }
    }
    return descriptor;
}

int Flock(int descriptor, int operation) {
    int result = 0;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    const int descriptor = OpenLockFile(folder / LOCK_FILE_NAME);
    struct stat file {};
    if (descriptor < 0 || ::fstat(descriptor, &file) != 0) {
        const int error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        throw StorageError("Cannot lock " + folder.string() + ": " + ErrnoText(error));
    }
    // One lock file, however the folder is named: a second lock of it in this process would wait for
    // the first for ever.
    key = std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
    if (HeldLock& held = HeldLocks()[key]; held.depth > 0) {
        ::close(descriptor);
        ++held.depth;
        return;
    }
    if (Flock(descriptor, LOCK_EX) != 0) {
        const int error = errno;
        ::close(descriptor);
        HeldLocks().erase(key);
        throw StorageError("Cannot lock " + folder.string() + ": " + ErrnoText(error));
    }
    HeldLocks()[key] = {descriptor, 1};
}

DataFolderLock::~DataFolderLock() {
    const auto found = HeldLocks().find(key);
    if (found == HeldLocks().end() || --found->second.depth > 0) {
        return;
    }
    ::close(found->second.descriptor);  // closing the last descriptor releases the lock
    HeldLocks().erase(found);
}

DataFolderPresence::DataFolderPresence(const std::filesystem::path& folder)
    : descriptor(OpenLockFile(folder / LOCK_FILE_NAME)) {
    if (descriptor < 0) {
        return;
    }
    alone = Flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (!alone) {
        // Waits only while an alone start tidies.
        Flock(descriptor, LOCK_SH);
    }
}

DataFolderPresence::~DataFolderPresence() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void DataFolderPresence::Share() {
    if (descriptor >= 0 && alone) {
        Flock(descriptor, LOCK_SH);
    }
}

}  // namespace platform
