/*
 * Expands a sweep file into the full list of variants and builds the save file for each of them.
 * Plan runs first and returns the environment, the plan and the placed crowds together;
 * VariantEnvironment then takes that bundle with one of its variants and edits a copy of the
 * environment's JSON. The crowds run parallel to the plan's people list, so one index serves both.
 * Fires with positions and the seed travel as arguments, while exits and people are changed in the
 * save file itself.
 */
#include "sweep/SweepPlanner.h"

#include "persistence/CharacterData.h"
#include "platform/math/Quat.h"
#include "sweep/CrowdPlacement.h"
#include "sweep/NumberText.h"
#include "sweep/SweepError.h"
#include "sweep/SweepFile.h"

namespace roomevac {
namespace {

using platform::Json;

// The kind is not looked at: a setting without positions yields just the seed, so seed 7 gives
// "--seed" and "7" as two words.
std::vector<std::string> EvaluateArguments(const FireSetting& fire, std::uint64_t seed) {
    std::vector<std::string> arguments;
    for (const platform::Vec2& p : fire.positions) {
        // One word, so that a negative x is not read as an option.
        arguments.push_back("--fire=" + NumberText::Shortest(p.x) + "," + NumberText::Shortest(p.y));
    }
    arguments.emplace_back("--seed");
    arguments.push_back(std::to_string(seed));
    return arguments;
}

// With four exits and exit 2 closed the result is 1, 3, 4. Ids that are repeated or outside the
// room change nothing, and the ascending order is what later ties a variant's own exit numbers to
// the room's.
std::vector<int> OpenExits(const ExitClosure& closure, std::size_t exits) {
    std::vector<int> open;
    for (int exit = 1; exit <= static_cast<int>(exits); ++exit) {
        if (std::find(closure.closed.begin(), closure.closed.end(), exit) == closure.closed.end()) {
            open.push_back(exit);
        }
    }
    return open;
}

/// A saved fire is any member about fires; a variant that sets its own fires keeps none of them.
bool IsFireMember(const std::string& name) {
    // Searching from position 0 makes this a prefix test: "fires" matches, "campfire" does not.
    return name.rfind("fire", 0) == 0;
}

}  // namespace

SweepPlanner::Planned SweepPlanner::Plan(const std::filesystem::path& sweepFile) {
    Planned planned;
    try {
        planned.environment = SweepEnvironment::Read(SweepFile::EnvironmentOf(sweepFile));
    } catch (const SweepError& unusable) {
        const std::string what = unusable.what();
        // A sweep file that cannot be read says so itself; an environment is named as its member.
        throw what.rfind(sweepFile.string(), 0) == 0
            ? unusable
            : SweepError(sweepFile.string() + ": environment: " + what);
    }
    SweepPlan& plan = planned.plan;
    // The room has to be known before the sweep file is read in full, because SweepFile::Read
    // takes it as input.
    plan.room = RoomLayout::Of(planned.environment.data);
    const SweepDefinition sweep = SweepFile::Read(sweepFile, plan.room);
    plan.environment = sweep.environment.string();
    plan.environmentHash = planned.environment.hash;
    plan.fires = sweep.fires;
    plan.closedExits = sweep.closedExits;
    plan.people = sweep.people;
    plan.seeds = sweep.seeds;

    for (std::size_t i = 0; i < plan.people.size(); ++i) {
        const PeopleSetting& crowd = plan.people[i];
        if (crowd.saved) {
            // A saved crowd still gets an empty entry; without it the crowds after it would shift
            // against plan.people.
            planned.crowds.emplace_back();
            continue;
        }
        // Each crowd is placed once, with its own seed, so all variants sharing this people value
        // start from the same positions. The variant's seed plays no part here.
        auto placed = CrowdPlacement::Place(plan.room, crowd.area, crowd.count, crowd.seed);
        if (!placed.has_value()) {
            throw SweepError(sweepFile.string() + ": people[" + std::to_string(i) +
                             "]: " + std::to_string(crowd.count) +
                             " people do not fit on the free floor of its area");
        }
        planned.crowds.push_back(std::move(*placed));
    }

    // Seeds vary fastest and fires slowest, and ids follow that order. With 2 fires, 1 closure, 3
    // people values and 2 seeds there are 12 variants; the second fire with the third people value
    // and the first seed is 6 + 4 + 1 = 11. Changing the nesting renumbers the variants, and an
    // empty axis leaves none.
    for (std::size_t f = 0; f < plan.fires.size(); ++f) {
        for (std::size_t c = 0; c < plan.closedExits.size(); ++c) {
            for (std::size_t p = 0; p < plan.people.size(); ++p) {
                for (const std::uint64_t seed : plan.seeds) {
                    PlannedVariant variant;
                    variant.id = static_cast<int>(plan.variants.size()) + 1;
                    variant.fires = f;
                    variant.closedExits = c;
                    variant.people = p;
                    variant.seed = seed;
                    variant.arguments = EvaluateArguments(plan.fires[f], seed);
                    variant.openExits = OpenExits(plan.closedExits[c], plan.room.exits.size());
                    plan.variants.push_back(std::move(variant));
                }
            }
        }
    }
    return planned;
}

std::string SweepPlanner::VariantEnvironment(const Planned& planned, const PlannedVariant& variant) {
    Json json = planned.environment.json;
    const SaveData& data = planned.environment.data;
    Json destinations = Json::array();
    for (const int exit : variant.openExits) {
        // Exit ids count from 1 and the array from 0, so open exits 1 and 3 take elements 0 and 2.
        // The full list is replaced only after the loop has read from it.
        destinations.push_back(json["destinations"][static_cast<std::size_t>(exit - 1)]);
    }
    json["destinations"] = destinations;

    const std::vector<platform::Vec2>& crowd = planned.crowds[variant.people];
    if (!planned.plan.people[variant.people].saved) {
        // The characters' parent may stand turned in the file: each person goes to its local frame.
        const ParentData& parent = data.characterParentData;
        // The offset from the parent is taken first and then turned back. For an unturned parent
        // at (1, 0, 2), a person at floor point (4, 6) gets the local position (3, 0, 4).
        const platform::Quat toLocal = parent.localRot.Inverse();
        Json characters = Json::array();
        for (const platform::Vec2& p : crowd) {
            CharacterData person;
            person.localPos = toLocal * (platform::Vec3{p.x, 0.0F, p.y} - parent.localPos);
            characters.push_back(person.ToJson());
        }
        json["characterData"] = characters;
    }

    // Placed fires drop the saved members too, since theirs arrive as --fire arguments.
    if (planned.plan.fires[variant.fires].kind != FireSetting::Kind::saved) {
        std::vector<std::string> fireMembers;
        for (const auto& [name, value] : json.items()) {
            if (IsFireMember(name)) {
                fireMembers.push_back(name);
            }
        }
        // The names are gathered beforehand because erasing while iterating would invalidate the
        // iterator.
        for (const std::string& name : fireMembers) {
            json.erase(name);
        }
    }
    return platform::DumpCompact(json);
}

}  // namespace roomevac
