/*
 * Builds the text of a job-array script in which each array task runs one block of variants. Text
 * first refuses values that an #SBATCH line cannot carry, then works out the number of tasks and
 * writes the directives ahead of the first command, since sbatch stops reading them there. The
 * folder stands bare in the directives and quoted in the shell lines, so it has to suit both.
 */
#include "sweep/SlurmScript.h"

#include <algorithm>

#include "sweep/SweepError.h"

namespace roomevac {
namespace {

/// #SBATCH lines are split at blanks and expand %: a value there must hold neither, nor a line break.
void CheckDirectiveValue(const std::string& value, const std::string& what) {
    if (value.find_first_of(" \t\n\r%\"'\\") != std::string::npos) {
        throw SweepError(what + " \"" + value +
                         "\" cannot stand in a Slurm script: it holds a blank, a quote, a backslash or %");
    }
}

}  // namespace

int SlurmScript::Tasks(int variants, int perTask) {
    // Rounds up: 10 variants at 4 per task give 13 / 4 = 3 tasks, the last with 2.
    return (variants + perTask - 1) / std::max(1, perTask);
}

int SlurmScript::DefaultPerTask(int variants) {
    // 2500 variants give 3499 / 1000 = 3 per task; no variants still give 1.
    return std::max(1, (variants + MAX_TASKS - 1) / MAX_TASKS);
}

std::string SlurmScript::Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A single quote cannot be escaped within single quotes, so it closes them, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string SlurmScript::Text(const Options& options) {
    const std::string folder = options.folder.string();
    CheckDirectiveValue(folder, "the sweep folder");
    CheckDirectiveValue(options.partition, "the partition");
    CheckDirectiveValue(options.timeLimit, "the time limit");
    const int tasks = Tasks(options.variants, options.perTask);
    // Indices start at 0, so one task more than MAX_TASKS still ends at index 1000.
    if (tasks > MAX_TASKS + 1) {
        throw SweepError(std::to_string(tasks) + " array tasks: Slurm takes at most " +
                         std::to_string(MAX_TASKS + 1) + "; raise --per-task");
    }
    const std::string program = Quote(options.program.string());
    std::string text = "#!/bin/bash\n";
    text += "# RoomEvac sweep: " + std::to_string(options.variants) + " variants in " +
            std::to_string(tasks) + " array tasks of up to " + std::to_string(options.perTask) + ".\n";
    text += "# Submit: sbatch " + Quote(folder + "/" + FILE) + "\n";
    text += "# Then merge: " + program + " sweep merge " + Quote(folder) + "\n";
    text += "#SBATCH --job-name=roomevac-sweep\n";
    text += "#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n";
    text += "#SBATCH --ntasks=1\n";
    text += "#SBATCH --cpus-per-task=" + std::to_string(options.cpusPerTask) + "\n";
    text += "#SBATCH --chdir=" + folder + "\n";
    text += "#SBATCH --output=" + folder + "/" + LOGS + "/task-%a.log\n";
    if (!options.partition.empty()) {
        text += "#SBATCH --partition=" + options.partition + "\n";
    }
    if (!options.timeLimit.empty()) {
        text += "#SBATCH --time=" + options.timeLimit + "\n";
    }
    text += "set -eu\n";
    // The variables are left for the shell of each task to expand. The CPU count falls back to 1,
    // because `set -u` would stop the script on an unset one.
    text += "exec " + program + " sweep task " + Quote(folder) +
            " --block \"$SLURM_ARRAY_TASK_ID\" --per-task " + std::to_string(options.perTask) +
            " --jobs \"${SLURM_CPUS_PER_TASK:-1}\"\n";
    return text;
}

}  // namespace roomevac
