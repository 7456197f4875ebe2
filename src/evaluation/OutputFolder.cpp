/*
 * Collects the files of an evaluation in a staging folder and moves them to the target on Commit.
 * The constructor checks the target and makes the staging folder, the caller writes into it, and
 * Commit renames the results into place. The `committed` flag tells the destructor whether the
 * staging folder still has to be removed.
 */
#include "evaluation/OutputFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "evaluation/EvaluationError.h"

namespace roomevac {
namespace {

constexpr const char* STAGING_PATTERN = ".roomevac-evaluate-XXXXXX";

[[noreturn]] void Fail(const std::filesystem::path& folder, const std::string& reason) {
    throw EvaluationError("cannot use the output folder " + folder.string() + ": " + reason);
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path folder) : target(std::move(folder)) {
    if (target.empty()) {
        target = ".";
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    targetExisted = std::filesystem::exists(status);
    if (targetExisted && !std::filesystem::is_directory(status)) {
        Fail(target, "not a folder");
    }
    // Staging sits inside the target or beside it, because a rename works only within one file
    // system. For a missing a/b/out it is made in a/b; for a plain missing name the parent is
    // empty and the current folder serves.
    const std::filesystem::path home = targetExisted ? target : target.parent_path();
    if (!home.empty()) {
        std::filesystem::create_directories(home, error);
        if (error) {
            Fail(target, error.message());
        }
    }
    std::string pattern = ((home.empty() ? std::filesystem::path(".") : home) / STAGING_PATTERN).string();
    // mkdtemp makes the folder only where no name is, with a random name and mode 0700.
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail(target, std::strerror(errno));
    }
    staging = pattern;
}

OutputFolder::~OutputFolder() {
    if (!committed) {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
    }
}

void OutputFolder::Commit(const std::vector<std::filesystem::path>& stale) {
    std::error_code error;
    if (!targetExisted) {
        // The whole folder appears in one step.
        std::filesystem::rename(staging, target, error);
        if (!error) {
            committed = true;
            return;
        }
        std::filesystem::create_directories(target, error);  // made meanwhile: move file by file
        if (error) {
            Fail(target, error.message());
        }
    }
    for (const std::filesystem::path& name : stale) {
        // Names that were written again are left alone here, as the rename below replaces them.
        if (!std::filesystem::exists(staging / name, error)) {
            std::filesystem::remove(target / name, error);
        }
    }
    // Each rename replaces the entry itself; a link standing under a file's name is not followed.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(staging)) {
        std::filesystem::rename(entry.path(), target / entry.path().filename(), error);
        if (error) {
            Fail(target, "cannot move " + entry.path().filename().string() + " into it: " + error.message());
        }
    }
    // By now the staging folder is empty, which is what this non-recursive remove needs.
    std::filesystem::remove(staging, error);
    committed = true;
}

}  // namespace roomevac
