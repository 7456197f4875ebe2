/*
 * Declares the five children of `roomevac sweep` and carries out the one that was parsed. Running
 * here, preparing for Slurm and counting start from a plan made of the sweep file; merging and a
 * single array task work from a folder prepared earlier. Run and Task hand variant ids to
 * SweepRunner with the same callbacks, which draw progress on stderr and poll a stop flag set by
 * the signal handler. Conclude then turns the outcome into text and an exit code. Summaries go to
 * stdout, so progress does not mix with them when stdout is redirected.
 */
#include "app/commands/SweepCommand.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>

#include "app/commands/CommandSupport.h"
#include "platform/storage/FileStore.h"
#include "sweep/SlurmScript.h"
#include "sweep/SweepError.h"
#include "sweep/SweepFolder.h"
#include "sweep/SweepMerge.h"
#include "sweep/SweepPlanner.h"
#include "sweep/SweepRunner.h"
#include "sweep/VariantProcess.h"

namespace roomevac {
namespace {

// Set by the signal handler and polled through stopRequested, so it must be file-wide. Nothing
// here clears it: a stop holds until the process ends.
std::atomic<bool> stopAsked{false};

void AskStop(int /*signal*/) {
    stopAsked = true;
}

/// Ctrl-C or a scheduler's SIGTERM lets the running variants end and starts no more.
void CatchStop() {
    // Run and Task call this once their folder is ready; until then the signals keep the effect
    // they had.
    struct sigaction action {};
    action.sa_handler = AskStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for a child returns and sees the stop
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The affinity mask comes first because a scheduler or taskset may allow this process fewer cores
// than the machine has. The call fails where the kernel's mask is larger than cpu_set_t, and then
// the count of online cores stands in. Both paths give at least 1, also when sysconf returns -1.
int CoresAvailable() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

std::string Clock(double seconds) {
    const long whole = std::lround(seconds);
    std::array<char, 32> text{};
    if (whole >= 3600) {
        std::snprintf(text.data(), text.size(), "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text.data(), text.size(), "%ld:%02ld", whole / 60, whole % 60);
    }
    return text.data();
}

bool Terminal() {
    return isatty(fileno(stderr)) != 0;
}

void ShowProgress(const SweepRunner::Progress& progress) {
    constexpr int WIDTH = 30;
    const int ended = progress.done + progress.failed;
    // Failed variants fill the bar too, as it shows what has ended. With 7 of 20 ended the share
    // is 0.35, giving 10 marks and 20 dots; a total of zero counts as finished and avoids a
    // division by zero.
    const double share = progress.total > 0 ? static_cast<double>(ended) / progress.total : 1.0;
    std::string bar(static_cast<std::size_t>(share * WIDTH), '#');
    bar.resize(WIDTH, '.');
    const std::string left =
        progress.secondsLeft.has_value() ? Clock(*progress.secondsLeft) + " left" : "time left unknown";
    std::fprintf(stderr, "\r[%s] %d/%d done, %d failed, %d running, %s elapsed, %s ", bar.c_str(),
                 progress.done, progress.total, progress.failed, progress.running,
                 Clock(progress.seconds).c_str(), left.c_str());
    if (!Terminal()) {
        std::fputc('\n', stderr);  // a log gets one line per update
    }
    std::fflush(stderr);
}

// On a terminal the cursor still stands at the end of the progress line, so a newline goes first;
// in a log that line has already been ended.
void ShowFailure(const SweepRunner::Failure& failure) {
    std::fprintf(stderr, "%svariant %d failed: %s (see %s)\n", Terminal() ? "\n" : "", failure.id,
                 failure.reason.c_str(), failure.log.string().c_str());
}

// Zero or fewer jobs means every available core. Task therefore passes 1 itself when the option is
// missing.
SweepRunner::Options RunnerOptions(int jobs) {
    SweepRunner::Options options;
    options.program = VariantProcess::ThisProgram();
    options.jobs = jobs > 0 ? jobs : CoresAvailable();
    options.progress = ShowProgress;
    options.failed = ShowFailure;
    options.stopRequested = [] { return stopAsked.load(); };
    return options;
}

/// Says how the run went; the exit code.
int Conclude(const SweepRunner::Outcome& outcome) {
    if (Terminal()) {
        std::fputc('\n', stderr);
    }
    std::cout << "ran " << outcome.done + outcome.failed << " variant(s) in " << Clock(outcome.seconds)
              << ": " << outcome.done << " done, " << outcome.failed << " failed";
    if (outcome.complete > 0) {
        std::cout << ", " << outcome.complete << " already complete";
    }
    std::cout << '\n';
    // Checked before failures: an interrupted run exits with the failure code even when every
    // variant that ran succeeded.
    if (outcome.notRun > 0 || stopAsked) {
        std::cerr << "roomevac: stopped; " << outcome.notRun
                  << " variant(s) not run: add --resume to finish\n";
        return CommandSupport::EXIT_RUN_FAILED;
    }
    return outcome.failed > 0 ? CommandSupport::EXIT_RUN_FAILED : EXIT_SUCCESS;
}

void Describe(const SweepPlan& plan, const std::string& sweepFile) {
    std::cout << sweepFile << ": " << plan.variants.size()
              << (plan.variants.size() == 1 ? " run of " : " runs of ") << plan.environment << " = "
              << plan.fires.size() << " fire setting(s) x " << plan.closedExits.size()
              << " exit closure(s) x " << plan.people.size() << " crowd(s) x " << plan.seeds.size()
              << " seed(s)\n";
    // Prints at most 8 labels: an axis of 12 shows the first 8 and then "... (12 in all)". An
    // empty axis shows only its name.
    const auto list = [](const char* axis, const std::vector<std::string>& labels) {
        std::cout << "  " << axis << ":";
        constexpr std::size_t SHOWN = 8;
        for (std::size_t i = 0; i < std::min(SHOWN, labels.size()); ++i) {
            std::cout << (i == 0 ? " " : ", ") << labels[i];
        }
        if (labels.size() > SHOWN) {
            std::cout << ", ... (" << labels.size() << " in all)";
        }
        std::cout << '\n';
    };
    std::vector<std::string> fires;
    std::vector<std::string> exits;
    std::vector<std::string> people;
    std::vector<std::string> seeds;
    std::transform(plan.fires.begin(), plan.fires.end(), std::back_inserter(fires),
                   [](const auto& f) { return f.Label(); });
    std::transform(plan.closedExits.begin(), plan.closedExits.end(), std::back_inserter(exits),
                   [](const auto& c) { return c.Label(); });
    std::transform(plan.people.begin(), plan.people.end(), std::back_inserter(people),
                   [](const auto& p) { return p.Label(); });
    std::transform(plan.seeds.begin(), plan.seeds.end(), std::back_inserter(seeds),
                   [](auto s) { return std::to_string(s); });
    list("fires", fires);
    list("closed exits", exits);
    list("people", people);
    list("seeds", seeds);
}

// Ids count from 1, unlike positions in plan.variants: 3 variants give 1, 2, 3. Task numbers its
// block the same way.
std::vector<int> AllIds(const SweepPlan& plan) {
    std::vector<int> ids(plan.variants.size());
    std::iota(ids.begin(), ids.end(), 1);
    return ids;
}

void SayMerged(const SweepFolder& folder, const SweepMerge::Outcome& merged) {
    std::cout << "merged " << merged.variants << " variant(s): " << merged.done << " with results, "
              << merged.failed << " failed, " << merged.missing << " not run; wrote";
    for (const char* file : SweepMerge::FILES) {
        std::cout << ' ' << (folder.Root() / file).string();
    }
    std::cout << '\n';
}

}  // namespace

SweepCommand::SweepCommand(CLI::App& app)
    : SubCommand(app, "sweep",
                 "Evaluate every combination of fires, closed exits, crowds and seeds of a room") {
    // Exactly one child must be given. Execute relies on this when it treats the last one as the
    // only choice left, and it lets the children share members such as outDir and perTask, since
    // just one of them fills these in.
    command->require_subcommand(1);

    plan = command->add_subcommand("plan", "Count the runs a sweep file makes and check its axes");
    plan->add_option("SWEEP", sweepFile, "The sweep file (docs/sweeps.md)")->required();

    run = command->add_subcommand("run", "Run every variant here, a process each, and merge the results");
    run->add_option("SWEEP", sweepFile, "The sweep file (docs/sweeps.md)")->required();
    run->add_option("--out", outDir, "Folder of the sweep: one folder per variant and the merged results")
        ->type_name("DIR")
        ->required();
    // The check refuses 0 on the command line, so a 0 in the member can only mean that the option
    // was not given.
    run->add_option("--jobs", jobs, "Variants at a time (default: every core)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    run->add_flag("--resume", resume, "Finish a sweep in DIR: skip the variants whose results are complete");

    slurm = command->add_subcommand("slurm", "Prepare the sweep folder and write an sbatch job-array script");
    slurm->add_option("SWEEP", sweepFile, "The sweep file (docs/sweeps.md)")->required();
    slurm->add_option("--out", outDir, "Folder of the sweep, on storage every node reaches")
        ->type_name("DIR")
        ->required();
    slurm->add_option("--per-task", perTask, "Variants per array task (default: fewest within 1001 tasks)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    slurm
        ->add_option("--cpus-per-task", cpusPerTask,
                     "Cores of each task: variants it runs at a time (default: 1)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    slurm->add_option("--partition", partition, "Slurm partition (default: the cluster's)")
        ->type_name("NAME");
    slurm->add_option("--time", timeLimit, "Time limit of each task, e.g. 1:00:00")->type_name("TIME");
    slurm->add_flag("--resume", resume, "Reuse DIR when it holds the same sweep");

    merge = command->add_subcommand("merge",
                                    "Merge the variants' results into sweep.csv, sweep.json and sweep.png");
    merge->add_option("DIR", outDir, "The sweep folder")->required();

    task = command->add_subcommand("task",
                                   "Run one block of a prepared sweep folder (what a Slurm array task does)");
    task->add_option("DIR", outDir, "The sweep folder")->required();
    task->add_option("--block", block, "Block number, from 0")
        ->type_name("K")
        ->required()
        ->check(CLI::NonNegativeNumber);
    // Required here, unlike for slurm: the first id of a block is computed from it, so the tasks
    // of one array must get the same value or blocks would overlap or leave gaps.
    task->add_option("--per-task", perTask, "Variants per block")
        ->type_name("N")
        ->required()
        ->check(CLI::PositiveNumber);
    task->add_option("--jobs", jobs, "Variants at a time (default: 1)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
}

// A SweepError from any child ends up here as one line on stderr and the failure code. Exceptions
// of other types pass through, which is why Slurm rewraps those of the file write.
int SweepCommand::Execute() {
    try {
        if (plan->parsed()) {
            return Plan();
        }
        if (run->parsed()) {
            return Run();
        }
        if (slurm->parsed()) {
            return Slurm();
        }
        if (merge->parsed()) {
            return Merge();
        }
        return Task();
    } catch (const SweepError& failed) {
        std::cerr << "roomevac: " << failed.what() << '\n';
        return CommandSupport::EXIT_RUN_FAILED;
    }
}

int SweepCommand::Plan() const {
    Describe(SweepPlanner::Plan(sweepFile).plan, sweepFile);
    return EXIT_SUCCESS;
}

int SweepCommand::Run() const {
    const SweepPlanner::Planned planned = SweepPlanner::Plan(sweepFile);
    Describe(planned.plan, sweepFile);
    const SweepFolder folder(outDir);
    std::cout << "preparing " << planned.plan.variants.size() << " variant folder(s) in "
              << folder.Root().string() << std::endl;
    folder.Prepare(planned, resume);
    CatchStop();
    const SweepRunner::Options options = RunnerOptions(jobs);
    std::cout << "running " << options.jobs << " at a time" << std::endl;
    const int code = Conclude(SweepRunner::Run(folder, planned.plan, AllIds(planned.plan), options));
    // Merges after a stop or failures too, so what did finish is in the result files. The exit
    // code stays that of the run, unless the merge throws a SweepError and Execute returns the
    // failure code.
    SayMerged(folder, SweepMerge::Write(folder));
    return code;
}

int SweepCommand::Slurm() const {
    const SweepPlanner::Planned planned = SweepPlanner::Plan(sweepFile);
    Describe(planned.plan, sweepFile);
    // The path goes into the script's options and the printed commands, which may be used from
    // another working directory, so it is made absolute and normalized.
    const SweepFolder folder(std::filesystem::absolute(outDir).lexically_normal());
    folder.Prepare(planned, resume);
    SlurmScript::Options options;
    options.program = VariantProcess::ThisProgram();
    options.folder = folder.Root();
    options.variants = static_cast<int>(planned.plan.variants.size());
    options.perTask = perTask > 0 ? perTask : SlurmScript::DefaultPerTask(options.variants);
    options.cpusPerTask = cpusPerTask;
    options.partition = partition;
    options.timeLimit = timeLimit;
    const std::string script = SlurmScript::Text(options);
    std::error_code failed;
    // The error_code overload reports a file system error without throwing, so it can be passed on
    // as a SweepError, the type Execute catches. As this comes before the script is written, a
    // failure here leaves no new script behind.
    std::filesystem::create_directories(folder.Root() / SlurmScript::LOGS, failed);
    if (failed) {
        throw SweepError("cannot make " + (folder.Root() / SlurmScript::LOGS).string() + ": " +
                         failed.message());
    }
    try {
        platform::FileStore::WriteAtomic(folder.Root(), SlurmScript::FILE, script);
    } catch (const std::exception& writeFailed) {
        throw SweepError(writeFailed.what());
    }
    const std::string scriptPath = (folder.Root() / SlurmScript::FILE).string();
    std::cout << "wrote " << scriptPath << ": " << SlurmScript::Tasks(options.variants, options.perTask)
              << " array task(s) of up to " << options.perTask << " variant(s)\n"
              << "submit:  sbatch " << SlurmScript::Quote(scriptPath) << "\n"
              << "merge:   " << SlurmScript::Quote(options.program.string()) << " sweep merge "
              << SlurmScript::Quote(folder.Root().string()) << "\n";
    return EXIT_SUCCESS;
}

int SweepCommand::Merge() const {
    const SweepFolder folder(outDir);
    const SweepMerge::Outcome merged = SweepMerge::Write(folder);
    SayMerged(folder, merged);
    // The files are already written at this point; the exit code tells a calling script that they
    // are partial. With 10 variants and 7 done, 3 are reported, failed and missing ones together.
    if (merged.done < merged.variants) {
        std::cerr << "roomevac: " << merged.variants - merged.done
                  << " variant(s) have no results; sweep.csv marks them failed or missing\n";
        return CommandSupport::EXIT_RUN_FAILED;
    }
    return EXIT_SUCCESS;
}

int SweepCommand::Task() const {
    const SweepFolder folder(outDir);
    const SweepPlan sweepPlan = folder.ReadPlan();
    // Widened to long before multiplying, so that a large block number does not overflow int.
    // Block 2 with 10 per task starts after 20 variants; with 25 in all it runs ids 21 to 25,
    // while block 3 would start after 30 and is refused.
    const long first = static_cast<long>(block) * perTask;
    const long variants = static_cast<long>(sweepPlan.variants.size());
    if (first >= variants) {
        std::cerr << "roomevac: block " << block << " starts past the last of " << variants << " variants\n";
        return CommandSupport::EXIT_RUN_FAILED;
    }
    std::vector<int> ids;
    for (long id = first + 1; id <= std::min(variants, first + perTask); ++id) {
        ids.push_back(static_cast<int>(id));
    }
    CatchStop();
    // The check above leaves at least one id, which front() and back() need.
    std::cout << "block " << block << ": variants " << ids.front() << " to " << ids.back() << " of "
              << variants << std::endl;
    // Defaults to one at a time rather than every core, and does not merge, since a block may be
    // only part of the sweep.
    return Conclude(SweepRunner::Run(folder, sweepPlan, ids, RunnerOptions(jobs > 0 ? jobs : 1)));
}

}  // namespace roomevac
