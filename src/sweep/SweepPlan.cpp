/*
 * Converts a sweep plan to JSON and back, with paired helpers for fires, people and variants, so a
 * member added to one side of a pair needs its twin on the other. Variants refer to their fires,
 * exit closures and people by index, so the order of those lists has to survive the round trip.
 * Reading rebuilds the plan first and then checks each variant's id and indices against the lists,
 * which lets later code index them directly.
 */
#include "sweep/SweepPlan.h"

#include "sweep/SweepError.h"

namespace roomevac {
namespace {

using platform::Json;

// The label is there for whoever reads the JSON; FireFromJson passes over it and rebuilds the fire
// from its kind and positions.
Json FireToJson(const FireSetting& fire) {
    // The numeric value of the kind picks the word, so the words must stand in the order of
    // FireSetting::Kind. A further kind needs a word here and a case in FireFromJson.
    static const std::array<const char*, 3> KINDS{"none", "saved", "placed"};
    Json positions = Json::array();
    for (const platform::Vec2& p : fire.positions) {
        positions.push_back(Json::array({p.x, p.y}));
    }
    return {{"label", fire.Label()},
            {"kind", KINDS[static_cast<std::size_t>(fire.kind)]},
            {"positions", positions}};
}

FireSetting FireFromJson(const Json& json) {
    FireSetting fire;
    const std::string kind = json.at("kind").get<std::string>();
    fire.kind = kind == "none" ? FireSetting::Kind::none
                               : (kind == "saved" ? FireSetting::Kind::saved : FireSetting::Kind::placed);
    for (const Json& p : json.at("positions")) {
        fire.positions.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
    }
    return fire;
}

Json PeopleToJson(const PeopleSetting& people) {
    Json json = {{"label", people.Label()}, {"saved", people.saved}};
    // Count, seed and area are written only for a crowd that is placed. PeopleFromJson tests the
    // same flag, so the two conditions must stay alike.
    if (!people.saved) {
        json["count"] = people.count;
        json["seed"] = people.seed;
        json["area"] = {{"min", Json::array({people.area.min.x, people.area.min.y})},
                        {"max", Json::array({people.area.max.x, people.area.max.y})}};
    }
    return json;
}

PeopleSetting PeopleFromJson(const Json& json) {
    PeopleSetting people;
    people.saved = json.at("saved").get<bool>();
    // A saved crowd keeps the defaults of PeopleSetting here: at() throws on an absent member,
    // which would reject the whole plan.
    if (!people.saved) {
        people.count = json.at("count").get<int>();
        people.seed = json.at("seed").get<std::uint64_t>();
        const Json& area = json.at("area");
        people.area = {{area.at("min").at(0).get<float>(), area.at("min").at(1).get<float>()},
                       {area.at("max").at(0).get<float>(), area.at("max").at(1).get<float>()}};
    }
    return people;
}

// Fires, closedExits and people are written as positions in the plan's lists, counted from 0: a
// "fires" of 2 means the third fire setting. The seed is the value itself.
Json VariantToJson(const PlannedVariant& variant) {
    return {{"id", variant.id},
            {"fires", variant.fires},
            {"closedExits", variant.closedExits},
            {"people", variant.people},
            {"seed", variant.seed},
            {"arguments", variant.arguments},
            {"openExits", variant.openExits}};
}

// Only presence and type are settled here. Whether the indices fit is left to SweepPlan::FromJson,
// which has the lists to compare them with.
PlannedVariant VariantFromJson(const Json& json) {
    PlannedVariant variant;
    variant.id = json.at("id").get<int>();
    variant.fires = json.at("fires").get<std::size_t>();
    variant.closedExits = json.at("closedExits").get<std::size_t>();
    variant.people = json.at("people").get<std::size_t>();
    variant.seed = json.at("seed").get<std::uint64_t>();
    variant.arguments = json.at("arguments").get<std::vector<std::string>>();
    variant.openExits = json.at("openExits").get<std::vector<int>>();
    return variant;
}

}  // namespace

Json SweepPlan::ToJson() const {
    Json fireList = Json::array();
    for (const FireSetting& fire : fires) {
        fireList.push_back(FireToJson(fire));
    }
    Json closureList = Json::array();
    for (const ExitClosure& closure : closedExits) {
        closureList.push_back(
            {{"label", closure.Label()}, {"name", closure.name}, {"closed", closure.closed}});
    }
    Json peopleList = Json::array();
    for (const PeopleSetting& crowd : people) {
        peopleList.push_back(PeopleToJson(crowd));
    }
    Json variantList = Json::array();
    for (const PlannedVariant& variant : variants) {
        variantList.push_back(VariantToJson(variant));
    }
    return {{"environment", environment},
            {"environmentHash", environmentHash},
            {"room", room.ToJson()},
            {"axes",
             {{"fires", fireList}, {"closedExits", closureList}, {"people", peopleList}, {"seeds", seeds}}},
            {"variants", variantList}};
}

// The helpers let a missing member or a wrong type throw, and the one catch below turns it into a
// SweepError that keeps the original message as its reason.
SweepPlan SweepPlan::FromJson(const Json& json, const std::string& where) {
    SweepPlan plan;
    try {
        plan.environment = json.at("environment").get<std::string>();
        plan.environmentHash = json.at("environmentHash").get<std::string>();
        plan.room = RoomLayout::FromJson(json.at("room"));
        const Json& axes = json.at("axes");
        for (const Json& fire : axes.at("fires")) {
            plan.fires.push_back(FireFromJson(fire));
        }
        // The braces fill ExitClosure by position, name before closed, so they must follow the
        // order of its members.
        for (const Json& closure : axes.at("closedExits")) {
            plan.closedExits.push_back(
                {closure.at("name").get<std::string>(), closure.at("closed").get<std::vector<int>>()});
        }
        for (const Json& crowd : axes.at("people")) {
            plan.people.push_back(PeopleFromJson(crowd));
        }
        plan.seeds = axes.at("seeds").get<std::vector<std::uint64_t>>();
        for (const Json& variant : json.at("variants")) {
            plan.variants.push_back(VariantFromJson(variant));
        }
    } catch (const std::exception& malformed) {
        throw SweepError(where + " is not a sweep plan: " + malformed.what());
    }
    // The variant at index i must have id i + 1, so the fourth one has id 4; a gap, a duplicate or
    // a swap is refused. Each index must be below the size of its list: with two fires, 0 and 1
    // pass and 2 throws. This runs after the lists are complete, since it needs their final sizes.
    for (std::size_t i = 0; i < plan.variants.size(); ++i) {
        const PlannedVariant& v = plan.variants[i];
        if (v.id != static_cast<int>(i) + 1 || v.fires >= plan.fires.size() ||
            v.closedExits >= plan.closedExits.size() || v.people >= plan.people.size()) {
            throw SweepError(where + " is not a sweep plan: variant " + std::to_string(i + 1) +
                             " is out of order");
        }
    }
    return plan;
}

}  // namespace roomevac
