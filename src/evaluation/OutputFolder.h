#pragma once

#include <filesystem>
#include <vector>

namespace roomevac {

/// Where one evaluation writes its files: a fresh hidden folder (random name, made only where no name
/// is, readable by its owner alone), so that nothing planted in the output folder is written through.
/// Only once every file is written are they moved into the output folder, so that it holds one whole
/// evaluation or stays as it was.
class OutputFolder {
public:
    /// Makes `target` (and its parents) when missing and the staging folder in it, or beside it when
    /// `target` does not exist yet, at once: a folder that cannot be made or written is found before any
    /// work. Throws EvaluationError naming the folder and the reason.
    explicit OutputFolder(std::filesystem::path target);
    /// Removes the staging folder and what is in it, unless the files have been moved.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    /// The folder the files are written to.
    [[nodiscard]] const std::filesystem::path& Staging() const { return staging; }
    /// Moves every file of the staging folder into the output folder, replacing files of the same names,
    /// and removes the files named like `stale` entries that this evaluation did not write (files of an
    /// earlier evaluation that would otherwise be mixed in). Throws EvaluationError.
    void Commit(const std::vector<std::filesystem::path>& stale);

private:
    std::filesystem::path target;
    std::filesystem::path staging;
    bool targetExisted = false;
    bool committed = false;
};

}  // namespace roomevac
