#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/storage/StorageError.h"
#include "platform/storage/TempDirectory.h"

namespace platform {
namespace {

/// Whether a descriptor of its own (as another start has) gets the lock file at once.
bool OthersMayLock(const std::filesystem::path& file, int operation) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = descriptor >= 0 && ::flock(descriptor, operation | LOCK_NB) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return locked;
}

// The lock stands until the last nested one ends, also when the folder is named another way; a
// second lock through another name must not wait for the first.
TEST(DataFolderLock, NestedLocksShareTheFirstByWhateverNameAndHoldOthersOff) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build runs as one page: its file locks (flock) hold no other start off";
#endif
    const TempDirectory temp;
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path() / "same");
    const std::filesystem::path file = temp.Path() / DataFolderLock::LOCK_FILE_NAME;
    {
        const DataFolderLock outer(temp.Path());
        {
            const DataFolderLock inner(temp.Path() / "same" / ".");
            EXPECT_FALSE(OthersMayLock(file, LOCK_EX));
        }
        EXPECT_FALSE(OthersMayLock(file, LOCK_EX));
    }
    EXPECT_TRUE(OthersMayLock(file, LOCK_EX));
}

TEST(DataFolderLock, FolderThatIsGoneIsRefusedWithTheReason) {
    const TempDirectory temp;
    try {
        const DataFolderLock lock(temp.Path() / "gone");
        FAIL() << "locked a folder that is not there";
    } catch (const StorageError& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Cannot lock " + (temp.Path() / "gone").string() + ": No such file or directory");
    }
}

// Only the first user of a folder is alone, and only until it shares; a later one is never alone.
TEST(DataFolderPresence, TheFirstStartIsAloneUntilItSharesTheLaterOnesNever) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build runs as one page: its file locks (flock) hold no other start off";
#endif
    const TempDirectory temp;
    const std::filesystem::path file = temp.Path() / DataFolderPresence::LOCK_FILE_NAME;
    DataFolderPresence first(temp.Path());
    EXPECT_TRUE(first.IsAlone());
    EXPECT_FALSE(OthersMayLock(file, LOCK_SH));
    first.Share();
    EXPECT_TRUE(OthersMayLock(file, LOCK_SH));
    const DataFolderPresence second(temp.Path());
    EXPECT_FALSE(second.IsAlone());
}

}  // namespace
}  // namespace platform
