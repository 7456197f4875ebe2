/*
 * Runs the incomplete variants of a sweep as child processes from a single loop, at most `jobs` at
 * a time. Free places are filled from a queue, then the loop blocks until a child ends and turns
 * that ending into a written status, the counts of the outcome and a progress report. The map from
 * process id to variant links an ending back to its folder. Whether a variant is done depends on
 * how its process ended and on whether a summary can be read, so old results are cleared before
 * each start.
 */
#include "sweep/SweepRunner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>

#include "sweep/VariantProcess.h"

namespace roomevac {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so setting the system time during a run does not distort it.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The last line the variant wrote, which says why it failed.
std::string LastLine(const std::filesystem::path& log) {
    // Bounds the read however long the log is; a last line longer than this loses its beginning.
    constexpr std::streamoff TAIL = 4096;
    std::ifstream in(log, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    // The file was opened at its end, so the position is its size: 10000 bytes are read from 5904
    // on, 3000 bytes from 0.
    const std::streamoff size = in.tellg();
    in.seekg(std::max<std::streamoff>(0, size - TAIL));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text after a carriage return counts as a line of its own, so a line rewritten in place
    // yields its latest state.
    std::replace(text.begin(), text.end(), '\r', '\n');
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// An empty reason means success, which Run relies on. The signal comes first because the exit code
// is also non-zero (-1) when a signal ended the child.
std::string Reason(const VariantProcess::Ending& ending, bool summaryRead, const std::filesystem::path& log) {
    if (ending.signal != 0) {
        return "killed by signal " + std::to_string(ending.signal) + " (" + strsignal(ending.signal) + ")";
    }
    if (ending.exitCode != 0) {
        const std::string last = LastLine(log);
        return "exit code " + std::to_string(ending.exitCode) + (last.empty() ? "" : ": " + last);
    }
    return summaryRead ? "" : "ended without writing results/summary.json";
}

}  // namespace

// The program's own name is not included; VariantProcess::Start puts it in front.
std::vector<std::string> SweepRunner::EvaluateCommand(const PlannedVariant& variant) {
    std::vector<std::string> command{"evaluate", SweepFolder::ENVIRONMENT};
    command.insert(command.end(), variant.arguments.begin(), variant.arguments.end());
    command.insert(command.end(), {"--out", SweepFolder::RESULTS});
    return command;
}

SweepRunner::Outcome SweepRunner::Run(const SweepFolder& folder, const SweepPlan& plan,
                                      const std::vector<int>& ids, const Options& options) {
    Outcome outcome;
    std::deque<int> queue;
    for (const int id : ids) {
        if (folder.IsComplete(id)) {
            ++outcome.complete;
        } else {
            // An id must not be listed twice, or it is queued twice and both runs use the same
            // folder.
            queue.push_back(id);
        }
    }
    const auto start = Clock::now();
    Progress progress;
    progress.total = static_cast<int>(queue.size());
    struct Running {
        int id;
        Clock::time_point since;
    };
    std::map<pid_t, Running> running;
    const auto report = [&] {
        progress.done = outcome.done;
        progress.failed = outcome.failed;
        progress.running = static_cast<int>(running.size());
        progress.seconds = SecondsSince(start);
        const int ended = outcome.done + outcome.failed;
        // Until a variant has ended there is no average to divide by. With 3 of 10 ended after 60
        // s, each took 20 s of wall-clock time, which leaves 140 s; parallel jobs are already in
        // that average.
        if (ended > 0) {
            const double perVariant = progress.seconds / ended;
            progress.secondsLeft = perVariant * static_cast<double>(progress.total - ended);
        }
        if (options.progress) {
            options.progress(progress);
        }
    };
    report();

    // With no place at all nothing would start, and the loop would end with the queue still full.
    const int jobs = std::max(1, options.jobs);
    bool stopSent = false;
    int interrupted = 0;
    const auto stopping = [&] { return options.stopRequested && options.stopRequested(); };
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && static_cast<int>(running.size()) < jobs && !stopping()) {
            const int id = queue.front();
            queue.pop_front();
            // Must come before the start, or a summary from an earlier run could pass for this
            // one's.
            folder.ClearResults(id);
            const std::filesystem::path dir = std::filesystem::absolute(folder.VariantDir(id));
            // Ids count from 1: id 1 is variants[0]. An id outside the plan makes at() throw.
            const PlannedVariant& variant = plan.variants.at(static_cast<std::size_t>(id - 1));
            const pid_t pid =
                VariantProcess::Start(options.program, EvaluateCommand(variant), dir, dir / SweepFolder::LOG);
            running[pid] = {id, Clock::now()};
        }
        if (running.empty()) {
            break;  // stopped before anything was left running
        }
        const VariantProcess::Ending ending = VariantProcess::WaitForAny();
        // An interrupted wait is where a stop request is passed on to the children. `stopSent`
        // limits that to one round, after which the loop keeps waiting until they have ended.
        if (ending.pid < 0) {
            if (stopping() && !stopSent) {
                stopSent = true;
                for (const auto& [pid, variant] : running) {
                    VariantProcess::Stop(pid);
                }
            }
            continue;
        }
        const auto found = running.find(ending.pid);
        if (found == running.end()) {
            continue;
        }
        // Copied, because erasing the entry invalidates `found`.
        const Running ended = found->second;
        running.erase(found);
        // A child that still finishes by itself after the stop is counted as usual, and a SIGTERM
        // that came before it is a failure.
        if (stopSent && ending.signal == SIGTERM) {
            // Stopped on request: not a failure, and left to run again.
            folder.ClearResults(ended.id);
            ++interrupted;
            report();
            continue;
        }
        VariantStatus status;
        status.exitCode = ending.exitCode;
        status.signal = ending.signal;
        status.seconds = std::chrono::duration<double>(Clock::now() - ended.since).count();
        const std::filesystem::path log = folder.VariantDir(ended.id) / SweepFolder::LOG;
        status.reason = Reason(ending, folder.ReadSummary(ended.id).has_value(), log);
        status.done = status.reason.empty();
        folder.WriteStatus(ended.id, status);
        if (status.done) {
            ++outcome.done;
        } else {
            ++outcome.failed;
            outcome.failures.push_back({ended.id, status.reason, log});
            if (options.failed) {
                options.failed(outcome.failures.back());
            }
        }
        report();
    }
    // With 10 queued, 3 ended and 4 interrupted, 3 are still in the queue, so 7 were not run.
    outcome.notRun = static_cast<int>(queue.size()) + interrupted;
    outcome.seconds = SecondsSince(start);
    return outcome;
}

}  // namespace roomevac
