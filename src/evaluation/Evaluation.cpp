#include "evaluation/Evaluation.h"

#include <system_error>

#include "evaluation/EnvironmentFile.h"
#include "evaluation/EvaluationError.h"
#include "evaluation/EvaluationPlots.h"
#include "evaluation/EvaluationSummary.h"
#include "evaluation/HeadlessEvacuation.h"
#include "evaluation/TrajectoryDatabase.h"
#include "platform/storage/FileStore.h"

namespace roomevac {

std::vector<EvaluatedRun> Evaluation::Run(const Options& options) {
    if (options.runs < 1) {
        throw EvaluationError("--runs " + std::to_string(options.runs) + ": at least one run is needed");
    }
    const SaveData environment = EnvironmentFile::Read(options.environment);
    std::error_code unknown;
    if (std::filesystem::exists(options.outputDir, unknown) &&
        !std::filesystem::is_directory(options.outputDir)) {
        throw EvaluationError("cannot use the output folder " + options.outputDir.string() +
                              ": not a folder");
    }

    std::vector<EvaluatedRun> runs;
    for (int r = 0; r < options.runs; ++r) {
        HeadlessEvacuation::Setup setup;
        setup.fires = options.fires;
        setup.settings = options.settings;
        setup.seed = options.seed + static_cast<std::uint64_t>(r);
        if (options.progress) {
            setup.progress = [&options, r](float seconds, int out, int people) {
                options.progress({r + 1, options.runs, seconds, out, people});
            };
        }
        runs.push_back(HeadlessEvacuation::Run(environment, setup));
    }

    const std::filesystem::path& dir = options.outputDir;
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    if (failed || !std::filesystem::is_directory(dir)) {
        throw EvaluationError("cannot use the output folder " + dir.string() +
                              (failed ? ": " + failed.message() : ": not a folder"));
    }
    try {
        const std::string summary =
            platform::DumpReadable(EvaluationSummary::ToJson(options.environment.string(), runs));
        platform::FileStore::WriteAtomic(dir, FILES[0], summary + "\n");
        platform::FileStore::WriteAtomic(dir, FILES[1], EvaluationSummary::PeopleCsv(runs));
    } catch (const EvaluationError&) {
        throw;
    } catch (const std::exception& writeFailed) {
        throw EvaluationError(writeFailed.what());
    }
    TrajectoryDatabase::Write(runs.front(), dir / FILES[2]);
    EvaluationPlots::WriteEgress(runs.front(), dir / FILES[3]);
    EvaluationPlots::WritePaths(runs.front(), dir / FILES[4]);
    return runs;
}

}  // namespace roomevac
