/*
 * Tests how the data directory is picked from a flag, XDG_DATA_HOME and HOME, and how the result
 * is prepared on disk. The Choose tests hand all three sources over as arguments, so no test has
 * to change the process environment. The Resolve tests work on real paths below a TempDirectory. A
 * refusal is expected as a StorageError in both steps.
 */
#include "platform/storage/DataDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/storage/StorageError.h"
#include "platform/storage/TempDirectory.h"

namespace platform {
namespace {

using Text = std::optional<std::string>;

struct ChooseCase {
    const char* label;
    Text flag;
    Text xdgDataHome;
    Text home;
    const char* expected;
};

TEST(DataDirectory, ChoosesFlagThenXdgDataHomeThenHome) {
    const ChooseCase cases[] = {
        // The flag wins over both variables.
        {"flag", "/srv/data", "/xdg", "/home/u", "/srv/data"},
        // A trailing separator is dropped, so callers can append "/name".
        {"flag with trailing separator", "/srv/data/", std::nullopt, std::nullopt, "/srv/data"},
        {"xdg", std::nullopt, "/xdg", "/home/u", "/xdg/roomevac"},
        // A relative or empty XDG_DATA_HOME is not valid and falls through to HOME.
        {"relative xdg", std::nullopt, "relative/xdg", "/home/u", "/home/u/.local/share/roomevac"},
        {"empty xdg", std::nullopt, "", "/home/u", "/home/u/.local/share/roomevac"},
        {"home", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/roomevac"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(DataDirectory::Choose(each.flag, each.xdgDataHome, each.home),
                  std::filesystem::path(each.expected))
            << each.label;
    }
}

TEST(DataDirectory, RelativeFlagBecomesAbsolute) {
    // A relative flag is taken from the current working directory, so the expected path is built
    // at run time.
    const auto chosen = DataDirectory::Choose("saves/here", std::nullopt, std::nullopt);
    EXPECT_TRUE(chosen.is_absolute());
    EXPECT_EQ(chosen, std::filesystem::current_path() / "saves" / "here");
}

TEST(DataDirectory, RefusesWhenNothingGivesAPath) {
    EXPECT_THROW((void)DataDirectory::Choose(std::nullopt, std::nullopt, std::nullopt), StorageError);
    // Neither a relative XDG_DATA_HOME nor an empty HOME counts, which leaves no source at all.
    EXPECT_THROW((void)DataDirectory::Choose(std::nullopt, "relative", ""), StorageError);
    // An empty flag is refused outright. Unlike an empty XDG_DATA_HOME it does not fall through,
    // even though both variables are usable here.
    EXPECT_THROW((void)DataDirectory::Choose("", "/xdg", "/home/u"), StorageError);
}

TEST(DataDirectory, ResolveCreatesAMissingDirectory) {
    const TempDirectory temp;
    // Two levels are missing, so creating only the last one would not be enough.
    const auto wanted = temp.Path() / "a" / "b";
    EXPECT_EQ(DataDirectory::Resolve(wanted.string()), wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
}

TEST(DataDirectory, ResolveRefusesAFileInTheWay) {
    const TempDirectory temp;
    const auto blocker = temp.Path() / "file";
    std::ofstream(blocker) << "x";
    try {
        (void)DataDirectory::Resolve(blocker.string());
        // FAIL returns from the test rather than throwing, so the handler below sees only what
        // Resolve threw.
        FAIL() << "a regular file was accepted as the data directory";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find(blocker.string()), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace platform
