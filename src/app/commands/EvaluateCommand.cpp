/*
 * Checks the command line's texts, runs the evaluation with them and sums up the result. Parsing
 * leaves fires and settings as raw text; Execute converts them into the shared options and refuses
 * the first malformed one before anything runs. Progress and errors go to stderr, the summary to
 * stdout, so the two can be redirected apart. The summary reads the same options again to name the
 * files.
 */
#include "app/commands/EvaluateCommand.h"

#include <unistd.h>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/CommandSupport.h"
#include "evaluation/EvaluationError.h"
#include "platform/math/Vec2.h"

namespace roomevac {

namespace {

/// "X,Z" as a floor position, or none.
std::optional<platform::Vec2> ParseFloorPoint(const std::string& text) {
    // The first comma splits: "1.5,-2" gives "1.5" and "-2", while "1,2,3" leaves "2,3" for z,
    // which is refused below because stof stops after one of its three characters.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    // stof throws when a part holds no number, as in "1.5,", or one too large for a float; both
    // end as none.
    try {
        std::size_t usedX = 0;
        std::size_t usedZ = 0;
        const std::string xText = text.substr(0, comma);
        const std::string zText = text.substr(comma + 1);
        const float x = std::stof(xText, &usedX);
        const float z = std::stof(zText, &usedZ);
        // Comparing the used lengths refuses trailing text such as "2m", which stof alone would
        // read as 2. The finite check is needed because stof also accepts "nan" and "inf".
        if (usedX != xText.size() || usedZ != zText.size() || !std::isfinite(x) || !std::isfinite(z)) {
            return std::nullopt;
        }
        return platform::Vec2{x, z};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// "Class.field=VALUE" as a setting: VALUE is read as JSON (a number, true, false, a quoted text) and
/// otherwise taken as a text; none without a name or an "=".
std::optional<std::pair<std::string, nlohmann::json>> ParseSetting(const std::string& text) {
    // Only the first "=" separates, so any later one belongs to the value.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return std::nullopt;
    }
    const std::string value = text.substr(equals + 1);
    // The last argument turns exceptions off, so a value that is not JSON comes back as discarded.
    // `0.3` becomes a number, `"0.3"` a text, and a bare `abc` or an empty value falls through to
    // the text case.
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded()) {
        parsed = value;
    }
    return std::make_pair(text.substr(0, equals), parsed);
}

/// A bar on the terminal that one run after the other fills, redrawn in place.
void ShowProgress(const Evaluation::Progress& progress) {
    constexpr int WIDTH = 30;
    // Without people there is nothing to wait for, and the bar shows full instead of dividing by
    // zero.
    const double share = progress.people > 0 ? static_cast<double>(progress.out) / progress.people : 1.0;
    // The cast rounds down: 10 of 40 people out is 0.25 * 30 = 7.5, so 7 marks and 23 dots. The
    // bar fills up only when everyone is out.
    const int filled = static_cast<int>(share * WIDTH);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(WIDTH, '.');
    std::fprintf(stderr, "\rrun %d/%d [%s] %d/%d out, %.1f s", progress.run, progress.runs, bar.c_str(),
                 progress.out, progress.people, static_cast<double>(progress.seconds));
    if (isatty(fileno(stderr)) == 0) {
        std::fputc('\n', stderr);  // a log gets one line per update
    }
    std::fflush(stderr);
}

}  // namespace

EvaluateCommand::EvaluateCommand(CLI::App& app)
    : SubCommand(app, "evaluate",
                 "Evacuate a saved environment headless, on a floor grown to hold it, and write results, "
                 "trajectories and plots") {
    command->add_option("ENVIRONMENT", environmentPath, "A save file (environmentN.json)")->required();
    // One value per --fire: a list option would otherwise go on taking arguments, and an
    // ENVIRONMENT written after the point would be read as another fire. The same holds for --set.
    command
        ->add_option("--fire", fireTexts,
                     "A fire on the floor at X,Z metres, in the file's frame (the axes of paths.png); "
                     "repeatable; without it, the fires saved with the environment")
        ->type_name("X,Z")
        ->allow_extra_args(false);
    command
        ->add_option("--out", outputDir,
                     "Folder for the result files, which change only once all are written (default: here)")
        ->type_name("DIR");
    command->add_option("--seed", seed, "Seed of the first run, 0 or more (default: 1)")->type_name("N");
    command->add_option("--runs", options.runs, "Runs, with seeds N, N+1, ... (default: 1)")->type_name("N");
    command
        ->add_option("--set", settingTexts,
                     "A scene setting, named as in a session (e.g. CrowdModel.timeGap=0.3); repeatable")
        ->type_name("Class.field=VALUE")
        ->allow_extra_args(false);
}

// Appends to the member `options`, so it is meant to be called once per parsed command line; a
// second call would add the fires and settings again.
int EvaluateCommand::Execute() {
    if (seed < 0) {
        std::cerr << "roomevac: --seed " << seed << ": a seed is 0 or more\n";
        return CommandSupport::EXIT_RUN_FAILED;
    }
    options.seed = static_cast<std::uint64_t>(seed);
    options.warning = [](const std::string& text) { std::cerr << "roomevac: warning: " << text << '\n'; };
    options.environment = environmentPath;
    options.outputDir = outputDir;
    for (const std::string& text : fireTexts) {
        const std::optional<platform::Vec2> fire = ParseFloorPoint(text);
        if (!fire.has_value()) {
            std::cerr << "roomevac: --fire " << text << ": expected X,Z in metres, e.g. --fire 1.5,-2\n";
            return CommandSupport::EXIT_RUN_FAILED;
        }
        options.fires.push_back(*fire);
    }
    for (const std::string& text : settingTexts) {
        const auto setting = ParseSetting(text);
        if (!setting.has_value()) {
            std::cerr << "roomevac: --set " << text
                      << ": expected Class.field=VALUE, e.g. --set CrowdModel.timeGap=0.3\n";
            return CommandSupport::EXIT_RUN_FAILED;
        }
        options.settings.push_back(*setting);
    }
    options.progress = ShowProgress;
    try {
        const std::vector<EvaluatedRun> runs = Evaluation::Run(options);
        // Only a terminal needs this: in a log, each progress update has already ended its own
        // line.
        if (isatty(fileno(stderr)) != 0) {
            std::fputc('\n', stderr);  // ends the bar's line
        }
        Describe(runs);
        return EXIT_SUCCESS;
    } catch (const EvaluationError& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return CommandSupport::EXIT_RUN_FAILED;
    }
}

// Needs at least one run, since the counts and times come from the first; later runs only add
// their file names.
void EvaluateCommand::Describe(const std::vector<EvaluatedRun>& runs) const {
    const EvacuationResults& first = runs.front().results;
    int out = 0;
    for (const auto& person : first.people) {
        out += person.exitTime.has_value() ? 1 : 0;
    }
    std::cout << "evaluated " << options.environment.string() << ": " << runs.size() << " run(s), " << out
              << "/" << first.people.size() << " people out in the first";
    const std::size_t trapped = first.TrappedIds().size();
    if (const std::optional<float> time = first.EvacuationTime()) {
        std::cout << " after " << *time << " s";
    }
    if (trapped > 0) {
        std::cout << ", " << trapped << " trapped (no way to an exit)";
    }
    // Whoever is neither out nor trapped ran out of time: of 40 people with 35 out and 2 trapped,
    // 3 are late. The subtraction is unsigned and relies on nobody being counted as both.
    const std::size_t late = first.people.size() - static_cast<std::size_t>(out) - trapped;
    if (late > 0) {
        std::cerr << "roomevac: " << late << " people did not reach an exit within " << runs.front().timeLimit
                  << " s of game time\n";
    }
    std::cout << "; wrote";
    for (const char* file : Evaluation::FILES) {
        std::cout << " " << (options.outputDir / file).string();
    }
    // Starts at 1, as the first run adds no name of its own here; three runs print two more files,
    // each named with its run's index and seed.
    for (std::size_t r = 1; r < runs.size(); ++r) {
        std::cout << " " << (options.outputDir / Evaluation::RunTrajectoryFile(r, runs[r].seed)).string();
    }
    std::cout << '\n';
}

}  // namespace roomevac
