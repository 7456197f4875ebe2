/*
 * Lays out a sweep on disk and reads it back. Prepare decides whether the root folder may be used,
 * gives the variants their folders and environments and stores the plan, which ReadPlan returns
 * later. ClearResults belongs before a variant's run and WriteStatus after it; IsComplete then
 * combines status and summary to tell whether that run counts. The object holds only the root
 * path, so its answers come from the files as they are at that moment. A damaged status or summary
 * reads as no value, while a failed write becomes a SweepError.
 */
#include "sweep/SweepFolder.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <tuple>

#include "platform/storage/FileStore.h"
#include "sweep/SweepError.h"

namespace roomevac {
namespace {

using platform::Json;

// A summary lists every person and every arrival; a few thousand people stay far below this.
constexpr std::size_t MAX_SUMMARY_BYTES = std::size_t{64} * 1024 * 1024;

// Pads with zeros to four digits, so names sort in id order up to 9999: 7 gives "0007" and 12345
// stays "12345". The size is tested first because 4 - digits.size() is unsigned and would wrap for
// longer ids.
std::string VariantName(int id) {
    std::string digits = std::to_string(id);
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

std::optional<Json> ReadJson(const std::filesystem::path& dir, const char* name, std::size_t maxBytes) {
    try {
        if (!platform::FileStore::Exists(dir, name)) {
            return std::nullopt;
        }
        return platform::ParseJson(platform::FileStore::ReadAll(dir, name, maxBytes), (dir / name).string());
    } catch (const std::exception&) {
        // A missing file and one that cannot be read or parsed give the same answer, so callers
        // treat both as absent.
        return std::nullopt;
    }
}

void MakeDirectories(const std::filesystem::path& dir) {
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    // The second test gives a path that exists but is no folder a message of its own.
    if (failed || !std::filesystem::is_directory(dir)) {
        throw SweepError("cannot use the folder " + dir.string() +
                         (failed ? ": " + failed.message() : ": not a folder"));
    }
}

void Write(const std::filesystem::path& dir, const char* name, const std::string& text) {
    try {
        platform::FileStore::WriteAtomic(dir, name, text);
    } catch (const std::exception& failed) {
        throw SweepError(failed.what());
    }
}

/// Makes `link` a second name of `file`; false where the file system has no such names.
bool Link(const std::filesystem::path& file, const std::filesystem::path& link) {
    // A resumed sweep already has this file, and create_hard_link fails on an existing name, so
    // the old one goes first. The second call overwrites `failed`, so only the linking decides the
    // result.
    std::error_code failed;
    std::filesystem::remove(link, failed);
    std::filesystem::create_hard_link(file, link, failed);
    return !failed;
}

}  // namespace

SweepFolder::SweepFolder(std::filesystem::path root) : root(std::move(root)) {}

std::filesystem::path SweepFolder::VariantDir(int id) const {
    return root / "variants" / VariantName(id);
}

void SweepFolder::Prepare(const SweepPlanner::Planned& planned, bool resume) const {
    // The plan is compared with the stored one as text, final newline included, so a change in how
    // plans are serialised makes existing folders refuse to resume.
    const std::string plan = platform::DumpReadable(planned.plan.ToJson()) + "\n";
    std::error_code unknown;
    if (std::filesystem::exists(root, unknown)) {
        if (!std::filesystem::is_directory(root, unknown)) {
            throw SweepError("cannot use " + root.string() + " for the sweep: not a folder");
        }
        const bool hasPlan = platform::FileStore::Exists(root, PLAN);
        if (hasPlan && !resume) {
            throw SweepError(root.string() +
                             " already holds a sweep: add --resume to finish it, or choose another --out");
        }
        if (hasPlan && platform::FileStore::ReadAll(root, PLAN, 1U << 30U) != plan) {
            throw SweepError(root.string() +
                             " holds another sweep (its plan differs from this sweep file's): "
                             "choose another --out");
        }
        // A default-constructed iterator marks the end, so the two differ when the folder has at
        // least one entry. This applies with `resume` too: a filled folder without a plan is
        // refused.
        if (!hasPlan && std::filesystem::directory_iterator(root) != std::filesystem::directory_iterator()) {
            throw SweepError("cannot use " + root.string() + " for the sweep: it is not empty");
        }
    }
    MakeDirectories(root);
    // Variants that play the same room share one file: a large sweep takes a few rooms' room on disk.
    std::map<std::tuple<std::size_t, std::size_t, bool>, std::filesystem::path> written;
    for (const PlannedVariant& variant : planned.plan.variants) {
        const std::filesystem::path dir = VariantDir(variant.id);
        MakeDirectories(dir);
        const bool savedFires = planned.plan.fires[variant.fires].kind == FireSetting::Kind::saved;
        // The key leaves out the seed and which fire it is. With 500 placed fires, 2 closed-exit
        // settings, 1 people setting and 10 seeds, 10000 variants share 2 files.
        const auto room = std::make_tuple(variant.closedExits, variant.people, savedFires);
        const auto same = written.find(room);
        if (same == written.end() || !Link(same->second, dir / ENVIRONMENT)) {
            Write(dir, ENVIRONMENT, SweepPlanner::VariantEnvironment(planned, variant));
            // After a failed link the fresh copy replaces the entry, so later variants of this
            // room try to link to it.
            written[room] = dir / ENVIRONMENT;
        }
    }
    // Written last: a folder with a plan has every variant's environment.
    Write(root, PLAN, plan);
}

SweepPlan SweepFolder::ReadPlan() const {
    const std::optional<Json> plan = ReadJson(root, PLAN, 1U << 30U);
    if (!plan.has_value()) {
        throw SweepError(root.string() + " holds no sweep: " + (root / PLAN).string() +
                         " is missing or unreadable");
    }
    return SweepPlan::FromJson(*plan, (root / PLAN).string());
}

bool SweepFolder::IsComplete(int id) const {
    const std::optional<VariantStatus> status = ReadStatus(id);
    // Both are needed: a status that says done does not count once the summary is gone or damaged.
    return status.has_value() && status->done && ReadSummary(id).has_value();
}

void SweepFolder::ClearResults(int id) const {
    std::error_code ignored;
    // Errors are ignored, as there may be nothing to remove. The environment stays, because
    // Prepare wrote it for the run.
    std::filesystem::remove_all(VariantDir(id) / RESULTS, ignored);
    std::filesystem::remove(VariantDir(id) / STATUS, ignored);
}

void SweepFolder::WriteStatus(int id, const VariantStatus& status) const {
    const Json json = {{"done", status.done},
                       {"exitCode", status.exitCode},
                       {"signal", status.signal},
                       {"seconds", static_cast<float>(status.seconds)},
                       {"reason", status.reason}};
    Write(VariantDir(id), STATUS, platform::DumpReadable(json) + "\n");
}

std::optional<VariantStatus> SweepFolder::ReadStatus(int id) const {
    const std::optional<Json> json = ReadJson(VariantDir(id), STATUS, 1U << 16U);
    if (!json.has_value()) {
        return std::nullopt;
    }
    // A missing member or one of the wrong type throws, so a status is returned whole or not at
    // all.
    try {
        VariantStatus status;
        status.done = json->at("done").get<bool>();
        status.exitCode = json->at("exitCode").get<int>();
        status.signal = json->at("signal").get<int>();
        status.seconds = json->at("seconds").get<float>();
        status.reason = json->at("reason").get<std::string>();
        return status;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Json> SweepFolder::ReadSummary(int id) const {
    std::optional<Json> summary = ReadJson(VariantDir(id) / RESULTS, SUMMARY, MAX_SUMMARY_BYTES);
    // Valid JSON that is not an object, such as a bare number or a list, counts as no summary.
    if (summary.has_value() && !summary->is_object()) {
        return std::nullopt;
    }
    return summary;
}

}  // namespace roomevac
