/*
 * Runs a whole evaluation: it reads the environment, plays it once per seed and writes tables,
 * trajectories and plots. The order matters: input is checked first, then the output folder is
 * prepared, and only then are runs played. Files go to the staging folder, and Commit comes last,
 * so a failure on the way leaves the output folder as it was. The plots show the first run, while
 * the tables take in all of them.
 */
#include "evaluation/Evaluation.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

#include "evaluation/EnvironmentFile.h"
#include "evaluation/EvaluationError.h"
#include "evaluation/EvaluationPlots.h"
#include "evaluation/EvaluationSummary.h"
#include "evaluation/HeadlessEvacuation.h"
#include "evaluation/OutputFolder.h"
#include "evaluation/TrajectoryDatabase.h"
#include "platform/storage/FileStore.h"

namespace roomevac {
namespace {

constexpr const char* RUN_TRAJECTORIES_PREFIX = "trajectories-seed";
constexpr const char* RUN_TRAJECTORIES_SUFFIX = ".sqlite";

/// Per-run trajectory files an earlier evaluation left in `folder`.
std::vector<std::filesystem::path> RunTrajectoryFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // Errors go to the error code instead of being thrown: a folder that cannot be listed yields
    // an empty list, and an error on the way ends the search with what was found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(RUN_TRAJECTORIES_PREFIX) && name.ends_with(RUN_TRAJECTORIES_SUFFIX)) {
            // The bare file name, without the folder.
            found.emplace_back(name);
        }
    }
    return found;
}

std::string FloorPoint(const platform::Vec2& point) {
    std::array<char, 64> text{};
    // %g drops trailing zeros, so (1.5, 2) reads "1.5,2".
    std::snprintf(text.data(), text.size(), "%g,%g", static_cast<double>(point.x),
                  static_cast<double>(point.y));
    return text.data();
}

std::string Range(float low, float high) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%g..%g", static_cast<double>(low), static_cast<double>(high));
    return text.data();
}

void WarnOfFiresOffTheFloor(const EvaluatedRun& run, const std::function<void(const std::string&)>& warn) {
    for (const platform::Vec2& fire : run.fires) {
        // A fire exactly on the edge counts as inside. The y of these points is the world's z,
        // hence the "z" in the message.
        if (fire.x < run.walkableMin.x || fire.x > run.walkableMax.x || fire.y < run.walkableMin.y ||
            fire.y > run.walkableMax.y) {
            warn("the fire at " + FloorPoint(fire) + " lies outside the walkable floor (x " +
                 Range(run.walkableMin.x, run.walkableMax.x) + ", z " +
                 Range(run.walkableMin.y, run.walkableMax.y) + "); people still run away from its direction");
        }
    }
}

void WriteTables(const std::string& environment, const std::vector<EvaluatedRun>& runs,
                 const std::filesystem::path& dir) {
    try {
        const std::string summary = platform::DumpReadable(EvaluationSummary::ToJson(environment, runs));
        platform::FileStore::WriteAtomic(dir, Evaluation::FILES[0], summary + "\n");
        platform::FileStore::WriteAtomic(dir, Evaluation::FILES[1], EvaluationSummary::PeopleCsv(runs));
    } catch (const EvaluationError&) {
        // Passed on as it is; the handler below would otherwise catch it as well, being its base
        // class.
        throw;
    } catch (const std::exception& writeFailed) {
        throw EvaluationError(writeFailed.what());
    }
}

}  // namespace

std::string Evaluation::RunTrajectoryFile(std::size_t run, std::uint64_t seed) {
    if (run == 0) {
        return FILES[2];
    }
    // With first seed 7, the third run has seed 9 and gets "trajectories-seed9.sqlite".
    return RUN_TRAJECTORIES_PREFIX + std::to_string(seed) + RUN_TRAJECTORIES_SUFFIX;
}

std::vector<EvaluatedRun> Evaluation::Run(const Options& options) {
    if (options.runs < 1) {
        throw EvaluationError("--runs " + std::to_string(options.runs) + ": at least one run is needed");
    }
    const SaveData environment = EnvironmentFile::Read(options.environment);
    // Fires in the options replace the environment's own; the two are not combined.
    const std::vector<platform::Vec2> fires =
        options.fires.empty() ? environment.FloorFires() : options.fires;
    for (const platform::Vec2& fire : fires) {
        EnvironmentFile::CheckFire(fire, "fire at " + FloorPoint(fire));
    }
    // Made before the first run: a folder that cannot be written is found before any work is done.
    OutputFolder output(options.outputDir);

    std::vector<EvaluatedRun> runs;
    for (int r = 0; r < options.runs; ++r) {
        HeadlessEvacuation::Setup setup;
        setup.fires = fires;
        setup.settings = options.settings;
        // Consecutive seeds make each run different yet repeatable: run r can be played again
        // alone by giving seed + r as the first seed.
        setup.seed = options.seed + static_cast<std::uint64_t>(r);
        if (options.progress) {
            // `r` is copied, but `options` is held by reference, so the callback must not be used
            // after this method returns.
            setup.progress = [&options, r](float seconds, int out, int people) {
                options.progress({r + 1, options.runs, seconds, out, people});
            };
        }
        runs.push_back(HeadlessEvacuation::Run(environment, setup));
    }

    if (options.warning) {
        // The first run speaks for the rest, since all get the same fires. front() is valid
        // because at least one run was demanded above.
        WarnOfFiresOffTheFloor(runs.front(), options.warning);
    }
    const std::filesystem::path& dir = output.Staging();
    WriteTables(options.environment.string(), runs, dir);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        TrajectoryDatabase::Write(runs[r], dir / RunTrajectoryFile(r, runs[r].seed));
    }
    const std::string title = options.environment.filename().string();
    EvaluationPlots::WriteEgress(runs.front(), dir / FILES[3], title);
    EvaluationPlots::WritePaths(runs.front(), dir / FILES[4]);
    // Must stay after the last write. The list comes from the output folder, not from staging, so
    // it names what earlier evaluations left: a run with fewer seeds would otherwise not account
    // for those files.
    output.Commit(RunTrajectoryFilesIn(options.outputDir));
    return runs;
}

}  // namespace roomevac
