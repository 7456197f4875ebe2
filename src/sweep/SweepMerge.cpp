/*
 * Turns the stored results of a sweep into a table, a JSON report and a picture. Write reads the
 * plan and the results from the folder, hands both to Csv, Distributions and SweepPicture, and
 * returns how many variants were done, failed or missing. The plan supplies the settings and the
 * results the figures; they are joined by id, with variant 1 at index 0 of the plan's variants.
 * Figures come from done variants alone, while the others still appear in the table and the
 * counts.
 */
#include "sweep/SweepMerge.h"

#include <algorithm>
#include <functional>

#include "platform/storage/FileStore.h"
#include "sweep/Distribution.h"
#include "sweep/NumberText.h"
#include "sweep/SweepError.h"
#include "sweep/SweepPicture.h"

namespace roomevac {
namespace {

using platform::Json;

/// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text) {
    // Plain text passes unchanged. Otherwise the field is wrapped in quotes and inner quotes are
    // doubled: a,"b" becomes "a,""b""".
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

std::string Optional(const std::optional<float>& value) {
    return value.has_value() ? NumberText::Fixed(*value, 3) : std::string();
}

/// Worse first: more people left behind, then a longer evacuation.
bool Worse(const VariantResult& a, const VariantResult& b) {
    // The trapped count decides first and time only breaks ties: 2 trapped in 40 s ranks before 1
    // trapped in 90 s, which ranks before 1 trapped in 60 s. Equal variants compare false both
    // ways, as the sort requires.
    if (a.trapped != b.trapped) {
        return a.trapped > b.trapped;
    }
    return a.evacuationTime.value_or(0.0F) > b.evacuationTime.value_or(0.0F);
}

// Takes in results of any state but draws figures from done ones only. The two distributions can
// differ in size, because a done variant may have no evacuation time: of 4 results with 3 done and
// one of these without a time, "variants" is 4, "done" 3, and the distributions get 2 times and 3
// trapped counts.
Json Figures(const std::vector<const VariantResult*>& results) {
    std::vector<double> times;
    std::vector<double> trapped;
    int done = 0;
    int leftBehind = 0;
    for (const VariantResult* result : results) {
        if (result->state != VariantResult::State::done) {
            continue;
        }
        ++done;
        trapped.push_back(result->trapped);
        leftBehind += result->EveryoneOut() ? 0 : 1;
        if (result->evacuationTime.has_value()) {
            times.push_back(*result->evacuationTime);
        }
    }
    return {{"variants", results.size()},
            {"done", done},
            {"notEveryoneOut", leftBehind},
            {"evacuationTime", Distribution(times).ToJson()},
            {"trapped", Distribution(trapped).ToJson()}};
}

Json VariantJson(const SweepPlan& plan, const VariantResult& result) {
    // Ids count from 1 and follow the order of plan.variants; the other lookups by id in this code
    // rely on the same rule.
    const PlannedVariant& variant = plan.variants[static_cast<std::size_t>(result.id - 1)];
    return {
        {"variant", result.id},
        {"fires", plan.fires[variant.fires].Label()},
        {"closedExits", plan.closedExits[variant.closedExits].Label()},
        {"people", plan.people[variant.people].Label()},
        {"seed", variant.seed},
        {"evacuationTime", result.evacuationTime.has_value() ? Json(*result.evacuationTime) : Json(nullptr)},
        {"trapped", result.trapped}};
}

/// The figures per value of one axis; `valueOf` gives a variant's value index.
Json AxisJson(const SweepPlan& plan, const std::vector<VariantResult>& results,
              const std::vector<std::string>& labels,
              const std::function<std::size_t(const PlannedVariant&)>& valueOf) {
    Json values = Json::array();
    // `valueOf` must number the values in the order of `labels`. Each value rescans all results,
    // and one that no result uses still gets an entry, with zero counts.
    for (std::size_t v = 0; v < labels.size(); ++v) {
        std::vector<const VariantResult*> chosen;
        for (const VariantResult& result : results) {
            if (valueOf(plan.variants[static_cast<std::size_t>(result.id - 1)]) == v) {
                chosen.push_back(&result);
            }
        }
        Json entry = {{"value", labels[v]}};
        // Adds the figures beside "value" in the same object.
        entry.update(Figures(chosen));
        values.push_back(entry);
    }
    return values;
}

// Serves the three axes whose settings describe themselves through Label(); seeds are plain
// numbers and get their labels in Distributions.
template <typename Setting>
std::vector<std::string> Labels(const std::vector<Setting>& settings) {
    std::vector<std::string> labels;
    labels.reserve(settings.size());
    for (const Setting& setting : settings) {
        labels.push_back(setting.Label());
    }
    return labels;
}

}  // namespace

std::string SweepMerge::Csv(const SweepPlan& plan, const std::vector<VariantResult>& results) {
    std::string csv =
        "variant,fires,fire_x_m,fire_z_m,closed_exits,people_setting,seed,status,people,people_out,trapped,"
        "evacuation_time_s";
    // Exits are numbered from 1, so a room with 2 exits adds exit_1_out and exit_2_out after the
    // 12 fixed columns.
    for (std::size_t k = 1; k <= plan.room.exits.size(); ++k) {
        csv += ",exit_" + std::to_string(k) + "_out";
    }
    csv += "\n";
    for (const VariantResult& result : results) {
        const PlannedVariant& variant = plan.variants[static_cast<std::size_t>(result.id - 1)];
        const FireSetting& fire = plan.fires[variant.fires];
        // A position is given only for a single fire. With none or several the two cells stay
        // empty and the label alone describes the setting.
        const bool oneFire = fire.positions.size() == 1;
        // A variant that is not done keeps its settings and status, but its figures are empty
        // cells instead of zeros, which would read as nobody trapped.
        const bool figures = result.state == VariantResult::State::done;
        csv += std::to_string(result.id) + "," + Field(fire.Label()) + "," +
               (oneFire ? NumberText::Shortest(fire.positions[0].x) : "") + "," +
               (oneFire ? NumberText::Shortest(fire.positions[0].y) : "") + "," +
               Field(plan.closedExits[variant.closedExits].Label()) + "," +
               Field(plan.people[variant.people].Label()) + "," + std::to_string(variant.seed) + "," +
               result.StateName() + "," + (figures ? std::to_string(result.people) : "") + "," +
               (figures ? std::to_string(result.out) : "") + "," +
               (figures ? std::to_string(result.trapped) : "") + "," +
               (figures ? Optional(result.evacuationTime) : "");
        // One cell per entry, so exitOut must be as long as the room's exit list for the cells to
        // stay under their headers.
        for (const std::optional<int>& out : result.exitOut) {
            csv += "," + (figures && out.has_value() ? std::to_string(*out) : std::string());
        }
        csv += "\n";
    }
    return csv;
}

platform::Json SweepMerge::Distributions(const SweepPlan& plan, const std::vector<VariantResult>& results) {
    std::vector<const VariantResult*> all;
    all.reserve(results.size());
    for (const VariantResult& result : results) {
        all.push_back(&result);
    }
    std::vector<const VariantResult*> done;
    std::copy_if(all.begin(), all.end(), std::back_inserter(done),
                 [](const VariantResult* r) { return r->state == VariantResult::State::done; });
    // Stable, so equally bad variants keep the order of `results` and the list of the worst comes
    // out the same each time.
    std::stable_sort(done.begin(), done.end(),
                     [](const VariantResult* a, const VariantResult* b) { return Worse(*a, *b); });
    platform::Json worst = platform::Json::array();
    constexpr std::size_t WORST = 10;
    // Fewer than ten done variants simply give a shorter list.
    for (std::size_t i = 0; i < std::min(WORST, done.size()); ++i) {
        worst.push_back(VariantJson(plan, *done[i]));
    }
    const auto count = [&](VariantResult::State state) {
        return std::count_if(results.begin(), results.end(),
                             [state](const VariantResult& r) { return r.state == state; });
    };
    std::vector<std::string> seedLabels;
    for (const std::uint64_t seed : plan.seeds) {
        seedLabels.push_back(std::to_string(seed));
    }
    platform::Json json = {{"environment", plan.environment},
                           {"variants", results.size()},
                           {"done", count(VariantResult::State::done)},
                           {"failed", count(VariantResult::State::failed)},
                           {"missing", count(VariantResult::State::missing)}};
    // Also sets "variants" and "done" again, to the same values, since `all` holds every result.
    json.update(Figures(all));
    json["worst"] = worst;
    // Other axes store an index in the variant, but the seed is stored as its value, so its index
    // is searched for. A seed absent from the plan gives plan.seeds.size(), which matches no
    // label.
    const auto seedIndex = [&plan](const PlannedVariant& v) {
        return static_cast<std::size_t>(std::find(plan.seeds.begin(), plan.seeds.end(), v.seed) -
                                        plan.seeds.begin());
    };
    json["axes"] = {{"fires", AxisJson(plan, results, Labels(plan.fires),
                                       [](const PlannedVariant& v) { return v.fires; })},
                    {"closedExits", AxisJson(plan, results, Labels(plan.closedExits),
                                             [](const PlannedVariant& v) { return v.closedExits; })},
                    {"people", AxisJson(plan, results, Labels(plan.people),
                                        [](const PlannedVariant& v) { return v.people; })},
                    {"seeds", AxisJson(plan, results, seedLabels, seedIndex)}};
    return json;
}

SweepMerge::Outcome SweepMerge::Write(const SweepFolder& folder) {
    // Both are read before anything is written, so a folder without a plan gets no output files.
    const SweepPlan plan = folder.ReadPlan();
    const std::vector<VariantResult> results = SweepResults::Read(folder, plan);
    try {
        platform::FileStore::WriteAtomic(folder.Root(), FILES[0], Csv(plan, results));
        platform::FileStore::WriteAtomic(folder.Root(), FILES[1],
                                         platform::DumpReadable(Distributions(plan, results)) + "\n");
    } catch (const SweepError&) {
        // Passed on as it is; other exceptions are converted below so that callers see one type.
        throw;
    } catch (const std::exception& failed) {
        throw SweepError(failed.what());
    }
    // Stays outside the try block because the picture reports its own write errors as SweepError.
    SweepPicture::Write(plan, results, folder.Root() / FILES[2]);
    Outcome outcome;
    outcome.variants = static_cast<int>(results.size());
    for (const VariantResult& result : results) {
        outcome.done += result.state == VariantResult::State::done ? 1 : 0;
        outcome.failed += result.state == VariantResult::State::failed ? 1 : 0;
        outcome.missing += result.state == VariantResult::State::missing ? 1 : 0;
    }
    return outcome;
}

}  // namespace roomevac
