/*
 * Checks a file store on real temporary directories: which names it takes, what it lists and
 * reads, and what a failed write leaves behind. Test files are mostly prepared past the store with
 * plain streams, so that its own writing is not needed to test its reading. Failures are provoked
 * by a lowered file size limit, a directory in the way of the rename, or faults injected into the
 * store. After a failure the tests look at the old content and also at the directory listing,
 * since a leftover temporary file is a failure of its own.
 */
#include "platform/storage/FileStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/StorageError.h"
#include "platform/storage/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Goes past the store, so a test can set up a file the store would refuse. The stream is a
// temporary that closes at the end of the statement, so the content can be read once this returns.
void WriteRaw(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

/// Every entry of the directory, hidden ones included.
std::vector<std::string> AllEntries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so they are sorted to be
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

/// Lowers the largest file this process may write, so that writes beyond it fail with EFBIG.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // The default action of this signal ends the process. It has to be ignored before the
        // limit drops, so that a write too large returns an error instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        // Lowers just the soft limit. The hard one stays, as an ordinary process could not raise
        // it again afterwards.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        // Undone in reverse order, so the signal is still ignored for as long as the low limit
        // stands.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    // A copy would put the limit and the handler back a second time, possibly while another limit
    // is in force.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST(FileStore, AcceptsOnlyPlainFileNames) {
    // Names beginning with dots are plain; just "." and ".." themselves mean directories. The last
    // name is built with its length, as the zero byte would otherwise cut it to "a", which is
    // plain.
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"environment0.json", true},
        {".hidden", true},
        {"..dots", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape.json", false},
        {"sub/file", false},
        {"/etc/passwd", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FileStore::IsPlainFileName(each.name), each.plain) << '"' << each.name << '"';
    }
}

TEST(FileStore, RefusesOtherNamesWithoutTouchingTheDisk) {
    const TempDirectory temp;
    const fs::path inner = temp.Path() / "inner";
    fs::create_directory(inner);
    // The file outside really exists, so the refusals below cannot come from a missing file, and a
    // write that got through would show in its content.
    WriteRaw(temp.Path() / "outside.json", "old");

    EXPECT_THROW(FileStore::WriteAtomic(inner, "../outside.json", "new"), StorageError);
    EXPECT_THROW((void)FileStore::ReadAll(inner, "../outside.json"), StorageError);
    EXPECT_THROW((void)FileStore::Exists(inner, "../outside.json"), StorageError);
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "outside.json"), "old");
    EXPECT_TRUE(AllEntries(inner).empty());
}

// The directory with a file-like name must be left out, and so must the file inside it, since the
// listing does not descend.
TEST(FileStore, ListsRegularFilesDirectlyInTheDirectorySorted) {
    const TempDirectory temp;
    WriteRaw(temp.Path() / "environment1.json", "1");
    WriteRaw(temp.Path() / "Environment5.json", "5");
    WriteRaw(temp.Path() / "environment0.json", "0");
    fs::create_directory(temp.Path() / "environment9.json");
    WriteRaw(temp.Path() / "environment9.json" / "nested.json", "n");

    // Sorted by byte value, which puts the capital "E" (0x45) before the small "e" (0x65).
    const std::vector<std::string> expected{"Environment5.json", "environment0.json", "environment1.json"};
    EXPECT_EQ(FileStore::ListFiles(temp.Path()), expected);
    EXPECT_TRUE(FileStore::Exists(temp.Path(), "environment0.json"));
    EXPECT_FALSE(FileStore::Exists(temp.Path(), "environment9.json"));  // a directory
    EXPECT_FALSE(FileStore::Exists(temp.Path(), "environment2.json"));
}

TEST(FileStore, MissingPlacesFailWithThePathInTheMessage) {
    const TempDirectory temp;
    const fs::path missing = temp.Path() / "missing";
    // Runs an operation that must throw. The path of a file in the missing directory begins with
    // the directory's path, so one search suits listing, reading and writing.
    const auto expectFailureNaming = [&](const auto& operation) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const StorageError& error) {
            EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
        }
    };
    expectFailureNaming([&] { (void)FileStore::ListFiles(missing); });
    expectFailureNaming([&] { (void)FileStore::ReadAll(missing, "file.json"); });
    expectFailureNaming([&] { FileStore::WriteAtomic(missing, "file.json", "text"); });
}

TEST(FileStore, WriteReplacesTheWholeContentAndLeavesNothingElse) {
    const TempDirectory temp;
    // The length is given because of the zero byte in the middle: 4 + 2 + 4 + 1 + 4 = 15. The line
    // ending would reveal any text translation.
    const std::string binary("line\r\nwith\0zero", 15);
    // Longer than the second content (27 bytes against 15), so that writing over it without
    // cutting it off would leave a tail.
    FileStore::WriteAtomic(temp.Path(), "save.json", "a much longer first content");
    FileStore::WriteAtomic(temp.Path(), "save.json", binary);
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "save.json"), binary);
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

// A new name is taken only where no file is: another writer's file is never replaced.
TEST(FileStore, ExclusiveCreationRefusesATakenNameAndLeavesNothingElse) {
    const TempDirectory temp;
    EXPECT_TRUE(FileStore::CreateExclusive(temp.Path(), "environment0.json", "first"));
    // A taken name is an expected outcome and is told by the result, whereas a failed write, as
    // below, throws.
    EXPECT_FALSE(FileStore::CreateExclusive(temp.Path(), "environment0.json", "second"));
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "environment0.json"), "first");
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"environment0.json"});
    // Without a name prefix the fault also hits this new file. The failed creation must leave
    // neither the name nor a temporary file.
    FileStore::SetWriteFault(temp.Path(), FileStore::WriteFault::full);
    EXPECT_THROW(static_cast<void>(FileStore::CreateExclusive(temp.Path(), "environment1.json", "third")),
                 StorageError);
    FileStore::SetWriteFault(temp.Path(), FileStore::WriteFault::none);
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"environment0.json"});
}

TEST(FileStore, FailedTemporaryWriteKeepsTheOldFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's file system has no file size limit (setrlimit)";
#endif
    const TempDirectory temp;
    FileStore::WriteAtomic(temp.Path(), "save.json", "old content");
    {
        // The new content of 4096 bytes is far over 64, so the write must fail partway. The limit
        // holds for the whole process, so the block ends before the remaining checks.
        const ScopedFileSizeLimit limit(64);
        EXPECT_THROW(FileStore::WriteAtomic(temp.Path(), "save.json", std::string(4096, 'n')), StorageError);
    }
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "save.json"), "old content");
    // The listing includes hidden entries, so an abandoned temporary file would show up here.
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileStore, FailedReplaceKeepsWhatWasThereAndRemovesTheTemporaryFile) {
    const TempDirectory temp;
    // A non-empty directory cannot be replaced by a file, so the final rename fails.
    fs::create_directory(temp.Path() / "save.json");
    // This file is what makes the directory impossible to replace, and it also shows afterwards
    // that nothing in it was touched.
    WriteRaw(temp.Path() / "save.json" / "keep", "kept");

    EXPECT_THROW(FileStore::WriteAtomic(temp.Path(), "save.json", "new"), StorageError);
    EXPECT_EQ(FileStore::ReadAll(temp.Path() / "save.json", "keep"), "kept");
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileStore, ReadRefusesAFileOverTheLimitBeforeReadingIt) {
    const TempDirectory temp;
    std::ofstream(temp.Path() / "big.json") << std::string(101, 'x');
    // The limit itself is still allowed: 101 bytes pass a limit of 101 and fail one of 100.
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "big.json", 101).size(), 101U);
    try {
        (void)FileStore::ReadAll(temp.Path(), "big.json", 100);
        FAIL() << "read past the limit";
    } catch (const StorageError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read " + (temp.Path() / "big.json").string() +
                      ": it is 101 bytes, more than the largest allowed (100 bytes)");
    }
}

// A FIFO is refused without waiting for a writer, and a device without reading it.
TEST(FileStore, ReadsOnlyRegularFiles) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's file system has no FIFOs or devices";
#endif
    const TempDirectory temp;
    // Asserted, because without the pipe the read would fail for another reason and the message
    // check would mislead.
    ASSERT_EQ(mkfifo((temp.Path() / "pipe.json").c_str(), 0600), 0);
    // Two kinds of special file: opening a pipe to read normally blocks until a writer comes, and
    // /dev/zero never reaches an end. Both must give the same message.
    for (const auto& [directory, name] :
         {std::pair<std::filesystem::path, std::string>{temp.Path(), "pipe.json"}, {"/dev", "zero"}}) {
        try {
            (void)FileStore::ReadAll(directory, name, 1024);
            ADD_FAILURE() << "read " << name;
        } catch (const StorageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read " + (directory / name).string() + ": not a regular file");
        }
    }
}

// Each fault fails the write with the device's reason, keeps the old content and leaves no temporary file.
TEST(FileStore, InjectedWriteFaultsKeepTheOldFile) {
    const TempDirectory temp;
    FileStore::WriteAtomic(temp.Path(), "environment0.json", "old");
    // Each fault is paired with the end of its message. The read-only fault strikes when the
    // temporary file is created, so its reason says so.
    const struct {
        FileStore::WriteFault fault;
        const char* reason;
    } cases[] = {{FileStore::WriteFault::readOnly, "cannot create a temporary file: Read-only file system"},
                 {FileStore::WriteFault::full, "No space left on device"},
                 {FileStore::WriteFault::halfWay, std::strerror(EIO)}};  // the C library's own text
    for (const auto& row : cases) {
        // The prefix confines the fault to names that begin with "environment", which is what lets
        // the write to the other name succeed below.
        FileStore::SetWriteFault(temp.Path(), row.fault, "environment");
        try {
            FileStore::WriteAtomic(temp.Path(), "environment0.json", "new content");
            ADD_FAILURE() << row.reason << ": the write succeeded";
        } catch (const StorageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write " + (temp.Path() / "environment0.json").string() + ": " + row.reason);
        }
        EXPECT_EQ(FileStore::ReadAll(temp.Path(), "environment0.json"), "old");
        // ListFiles also returns hidden files, so a temporary file left by the failed write would
        // be seen.
        EXPECT_EQ(FileStore::ListFiles(temp.Path()), std::vector<std::string>{"environment0.json"});
        // Other names are not hit.
        FileStore::WriteAtomic(temp.Path(), "anchors.json", "x");
        // Removed again, because the next round expects the listing to hold a single file.
        std::filesystem::remove(temp.Path() / "anchors.json");
    }
    // With the fault lifted the same write must go through, which shows that the earlier failures
    // left nothing in its way.
    FileStore::SetWriteFault(temp.Path(), FileStore::WriteFault::none);
    FileStore::WriteAtomic(temp.Path(), "environment0.json", "new content");
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "environment0.json"), "new content");
}

TEST(FileStore, RemovesOnlyItsOwnStaleTemporaryFiles) {
    const TempDirectory temp;
    // The pattern is a leading dot, the file name, ".tmp-" and 16 lowercase hexadecimal digits.
    // The files are created just before the call, so the name decides and not the age.
    const std::vector<std::string> stale{".a.json.tmp-0123456789abcdef",
                                         ".environment0.json.tmp-ffffffffffffffff"};
    // Near misses: capital digits, too few digits and no leading dot, followed by an ordinary file
    // and an unrelated hidden one. Deleting by a looser pattern could take a user's file.
    const std::vector<std::string> kept{".a.json.tmp-0123456789ABCDEF", ".a.json.tmp-0123",
                                        "a.json.tmp-0123456789abcdef", "environment0.json", ".hidden"};
    for (const auto& name : stale) {
        std::ofstream(temp.Path() / name) << "x";
    }
    for (const auto& name : kept) {
        std::ofstream(temp.Path() / name) << "x";
    }
    std::vector<std::string> removed = FileStore::RemoveStaleTemporaryFiles(temp.Path());
    // Sorted here so that the test does not depend on the order of removal. The expected list is
    // already written in sorted order.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, stale);
    std::vector<std::string> left = kept;
    // ListFiles returns its names sorted, so the expected names are put in the same order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FileStore::ListFiles(temp.Path()), left);
}

}  // namespace
}  // namespace platform
