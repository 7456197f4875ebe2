#include "platform/storage/FileStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "platform/storage/StorageError.h"
#include "platform/storage/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void WriteRaw(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

/// Every entry of the directory, hidden ones included.
std::vector<std::string> AllEntries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Lowers the largest file this process may write, so that writes beyond it fail with EFBIG.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST(FileStore, AcceptsOnlyPlainFileNames) {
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
    WriteRaw(temp.Path() / "outside.json", "old");

    EXPECT_THROW(FileStore::WriteAtomic(inner, "../outside.json", "new"), StorageError);
    EXPECT_THROW((void)FileStore::ReadAll(inner, "../outside.json"), StorageError);
    EXPECT_THROW((void)FileStore::Exists(inner, "../outside.json"), StorageError);
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "outside.json"), "old");
    EXPECT_TRUE(AllEntries(inner).empty());
}

TEST(FileStore, ListsRegularFilesDirectlyInTheDirectorySorted) {
    const TempDirectory temp;
    WriteRaw(temp.Path() / "environment1.json", "1");
    WriteRaw(temp.Path() / "Environment5.json", "5");
    WriteRaw(temp.Path() / "environment0.json", "0");
    fs::create_directory(temp.Path() / "environment9.json");
    WriteRaw(temp.Path() / "environment9.json" / "nested.json", "n");

    const std::vector<std::string> expected{"Environment5.json", "environment0.json", "environment1.json"};
    EXPECT_EQ(FileStore::ListFiles(temp.Path()), expected);
    EXPECT_TRUE(FileStore::Exists(temp.Path(), "environment0.json"));
    EXPECT_FALSE(FileStore::Exists(temp.Path(), "environment9.json"));  // a directory
    EXPECT_FALSE(FileStore::Exists(temp.Path(), "environment2.json"));
}

TEST(FileStore, MissingPlacesFailWithThePathInTheMessage) {
    const TempDirectory temp;
    const fs::path missing = temp.Path() / "missing";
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
    const std::string binary("line\r\nwith\0zero", 15);
    FileStore::WriteAtomic(temp.Path(), "save.json", "a much longer first content");
    FileStore::WriteAtomic(temp.Path(), "save.json", binary);
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "save.json"), binary);
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileStore, FailedTemporaryWriteKeepsTheOldFile) {
    const TempDirectory temp;
    FileStore::WriteAtomic(temp.Path(), "save.json", "old content");
    {
        const ScopedFileSizeLimit limit(64);
        EXPECT_THROW(FileStore::WriteAtomic(temp.Path(), "save.json", std::string(4096, 'n')), StorageError);
    }
    EXPECT_EQ(FileStore::ReadAll(temp.Path(), "save.json"), "old content");
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

TEST(FileStore, FailedReplaceKeepsWhatWasThereAndRemovesTheTemporaryFile) {
    const TempDirectory temp;
    // A non-empty directory cannot be replaced by a file, so the final rename fails.
    fs::create_directory(temp.Path() / "save.json");
    WriteRaw(temp.Path() / "save.json" / "keep", "kept");

    EXPECT_THROW(FileStore::WriteAtomic(temp.Path(), "save.json", "new"), StorageError);
    EXPECT_EQ(FileStore::ReadAll(temp.Path() / "save.json", "keep"), "kept");
    EXPECT_EQ(AllEntries(temp.Path()), std::vector<std::string>{"save.json"});
}

}  // namespace
}  // namespace platform
