/*
 * Turns a JSON sweep file into a SweepDefinition, checking every axis against the room it will be
 * played in. Load parses the text, EnvironmentOf picks out just the save file's path, and Read
 * passes the JSON on to Parse, which needs the RoomLayout for floor bounds and exit numbers. Parse
 * hands each axis to a Reader, which expands shorthands such as grids, "each" and seed ranges into
 * plain lists and throws at the first bad value. Last, the product of the list sizes is held to
 * MAX_VARIANTS.
 */
#include "sweep/SweepFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "persistence/SaveData.h"
#include "platform/storage/FileStore.h"
#include "sweep/NumberText.h"
#include "sweep/SweepError.h"

namespace roomevac {
namespace {

using platform::Json;
using platform::Vec2;

// The top-level members Parse accepts. Others are refused, so a misspelt axis stops the sweep
// instead of silently falling back to its default.
const std::set<std::string> MEMBERS{"environment", "fires", "closedExits", "people", "seeds"};

/// Reads members of one sweep file, every failure naming the file and the member.
class Reader {
public:
    Reader(std::string where, const RoomLayout& room) : where(std::move(where)), room(room) {}

    // Does not return, and the callers rely on it: the code after a failed check uses the value as
    // if the check had passed.
    [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
        throw SweepError(where + ": " + member + ": " + what);
    }

    // An empty list is refused because an axis without values would leave no combinations to play.
    // The loops below call this in their condition, so the check runs before the first element is
    // touched.
    const Json& Array(const Json& json, const std::string& member) const {
        if (!json.is_array() || json.empty()) {
            Fail(member, "expected a list of at least one value");
        }
        return json;
    }

    float Number(const Json& json, const std::string& member) const {
        // Finiteness is tested after the conversion to float: 1e39 is a fine double but lies
        // beyond the range of a float, and is refused.
        if (!json.is_number() || !std::isfinite(json.get<float>())) {
            Fail(member, "expected a number");
        }
        return json.get<float>();
    }

    std::int64_t Integer(const Json& json, const std::string& member, std::int64_t min,
                         std::int64_t max) const {
        // Both bounds are allowed values. The type is tested first, so a fraction is refused
        // rather than cut to a whole number.
        if (!json.is_number_integer() || json.get<std::int64_t>() < min || json.get<std::int64_t>() > max) {
            Fail(member,
                 "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        }
        return json.get<std::int64_t>();
    }

    Vec2 Point(const Json& json, const std::string& member) const {
        if (!json.is_array() || json.size() != 2) {
            Fail(member, "expected a floor point [x, z] in metres");
        }
        return {Number(json[0], member + "[0]"), Number(json[1], member + "[1]")};
    }

    Vec2 PointOnFloor(const Json& json, const std::string& member) const {
        const Vec2 p = Point(json, member);
        if (!room.floor.Contains(p)) {
            Fail(member, "(" + NumberText::Shortest(p.x) + ", " + NumberText::Shortest(p.y) +
                             ") lies outside the floor, which spans " + FloorText());
        }
        return p;
    }

    FloorArea Area(const Json& json, const std::string& member) const {
        // Checked before the members are read, because indexing a const Json requires the key to
        // be there.
        Members(json, member, {"min", "max"}, {"min", "max"});
        // The corners may lie off the floor, unlike the positions of fires, because
        // CrowdPlacement::Place clips the area to it.
        const FloorArea area{Point(json["min"], member + ".min"), Point(json["max"], member + ".max")};
        if (area.min.x >= area.max.x || area.min.y >= area.max.y) {
            Fail(member, "min must lie below max in x and in z");
        }
        return area;
    }

    /// The name of `key` within `member` ("crowds.people"), or `key` at the top.
    static std::string Inside(const std::string& member, const std::string& key) {
        if (member.empty()) {
            return key;
        }
        std::string name = member;
        name += '.';
        name += key;
        return name;
    }

    /// Refuses an object with members outside `allowed` or without one of `required`.
    void Members(const Json& json, const std::string& member, const std::set<std::string>& allowed,
                 const std::set<std::string>& required) const {
        if (!json.is_object()) {
            Fail(member, "expected an object");
        }
        for (const auto& [key, value] : json.items()) {
            if (allowed.count(key) == 0) {
                Fail(Inside(member, key), "unknown member; expected one of " + List(allowed));
            }
        }
        for (const std::string& key : required) {
            if (!json.contains(key)) {
                Fail(Inside(member, key), "missing");
            }
        }
    }

    void Fires(const Json& json, std::vector<FireSetting>& fires) const {
        // Each entry adds one value to the axis, except a grid, which adds one per grid point.
        // Comparing an entry of another type with a string is just false, so the tests can run in
        // any order of types.
        for (std::size_t i = 0; i < Array(json, "fires").size(); ++i) {
            const Json& value = json[i];
            const std::string member = "fires[" + std::to_string(i) + "]";
            if (value == "none" || value == "saved") {
                fires.push_back({value == "none" ? FireSetting::Kind::none : FireSetting::Kind::saved, {}});
            } else if (value.is_object()) {
                Grid(value, member, fires);
            } else if (value.is_array() && !value.empty() && value[0].is_array()) {
                // A list of points is one variant with several fires: [[1, 2], [3, 4]] burns at
                // both places at once, while [1, 2] is a single fire. The first element alone
                // decides which form is meant, and PointOnFloor then refuses a mixed list.
                FireSetting several{FireSetting::Kind::placed, {}};
                for (std::size_t k = 0; k < value.size(); ++k) {
                    several.positions.push_back(
                        PointOnFloor(value[k], member + "[" + std::to_string(k) + "]"));
                }
                fires.push_back(several);
            } else if (value.is_array()) {
                // An empty list also ends up here and is refused for not having two coordinates.
                fires.push_back({FireSetting::Kind::placed, {PointOnFloor(value, member)}});
            } else {
                Fail(member,
                     "expected \"none\", \"saved\", a point [x, z], a list of points or {\"grid\": ...}");
            }
        }
    }

    // Appends a separate single-fire setting for each point of a regular grid. Both corners must
    // lie on the floor; they may share an x or a z, which makes the grid a single line, or a
    // single point when they share both.
    void Grid(const Json& json, const std::string& member, std::vector<FireSetting>& fires) const {
        Members(json, member, {"grid"}, {"grid"});
        const std::string grid = member + ".grid";
        Members(json["grid"], grid, {"min", "max", "step"}, {"min", "max", "step"});
        const Vec2 min = PointOnFloor(json["grid"]["min"], grid + ".min");
        const Vec2 max = PointOnFloor(json["grid"]["max"], grid + ".max");
        const float step = Number(json["grid"]["step"], grid + ".step");
        if (step <= 0.0F) {
            Fail(grid + ".step", "expected a distance above 0 metres");
        }
        if (min.x > max.x || min.y > max.y) {
            Fail(grid, "min must not lie above max in x or in z");
        }
        // The number of steps that fit along a side, with a little slack for rounding. From 0 to
        // 0.7 in steps of 0.1 the floats divide to about 6.9999998, which would be cut to 6 and
        // lose the last point; with the slack it gives 7.
        const auto side = [step](float from, float to) {
            return static_cast<double>(to - from) / static_cast<double>(step) + 1e-4;
        };
        // Compared as doubles before the conversion to int below, since a tiny step could give a
        // quotient no int can hold. A side has one point more than whole steps, so reaching the
        // limit in steps already means too many points.
        if (side(min.x, max.x) >= SweepFile::MAX_GRID_SIDE ||
            side(min.y, max.y) >= SweepFile::MAX_GRID_SIDE) {
            Fail(grid + ".step",
                 "more than " + std::to_string(SweepFile::MAX_GRID_SIDE) + " points along a side");
        }
        // The extra 1 counts the starting point. From 0 to 1 in steps of 0.4 there are 2 whole
        // steps and so 3 points, 0, 0.4 and 0.8; the far end is only reached when the step divides
        // the side.
        const int columns = static_cast<int>(side(min.x, max.x)) + 1;
        const int rows = static_cast<int>(side(min.y, max.y)) + 1;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                // Each point is computed from `min` rather than from the previous point, so
                // rounding errors do not add up along the grid. z runs fastest, which fixes the
                // order of the settings.
                const Vec2 p{min.x + static_cast<float>(c) * step, min.y + static_cast<float>(r) * step};
                fires.push_back({FireSetting::Kind::placed, {p}});
            }
        }
    }

    void ClosedExits(const Json& json, std::vector<ExitClosure>& closures) const {
        const int exits = static_cast<int>(room.exits.size());
        for (std::size_t i = 0; i < Array(json, "closedExits").size(); ++i) {
            const Json& value = json[i];
            const std::string member = "closedExits[" + std::to_string(i) + "]";
            if (value == "none") {
                // A default closure has no name and no exits, which its label shows as "none".
                closures.push_back({});
            } else if (value == "each") {
                if (exits < 2) {
                    Fail(member, "\"each\" would close the only exit");
                }
                // With three exits this adds the closures 1, 2 and 3, one exit each. The case with
                // all exits open is not among them and has to be listed as "none".
                for (int exit = 1; exit <= exits; ++exit) {
                    closures.push_back({"", {exit}});
                }
            } else if (value.is_array()) {
                closures.push_back({"", ExitIds(value, member)});
            } else if (value.is_object()) {
                Members(value, member, {"name", "exits"}, {"name", "exits"});
                if (!value["name"].is_string() || value["name"].get<std::string>().empty()) {
                    Fail(member + ".name", "expected a name");
                }
                closures.push_back(
                    {value["name"].get<std::string>(), ExitIds(value["exits"], member + ".exits")});
            } else {
                Fail(member,
                     "expected \"none\", \"each\", a list of exit numbers or {\"name\": ..., \"exits\": "
                     "[...]}");
            }
        }
    }

    // Reads a set of exit numbers, counted from 1 as in the file, and returns it in ascending
    // order. Both the plain list and the named form go through here, so they obey the same rules.
    std::vector<int> ExitIds(const Json& json, const std::string& member) const {
        const int exits = static_cast<int>(room.exits.size());
        std::vector<int> ids;
        for (std::size_t k = 0; k < Array(json, member).size(); ++k) {
            ids.push_back(
                static_cast<int>(Integer(json[k], member + "[" + std::to_string(k) + "]", 1, exits)));
        }
        // Sorting brings equal numbers side by side, which the search for duplicates needs, and
        // makes [3, 1] and [1, 3] the same closure.
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
            Fail(member, "names an exit twice");
        }
        // The numbers are distinct and within 1 to `exits` by now, so an equal count means that
        // all of them are closed. In a room with one exit no list can pass.
        if (static_cast<int>(ids.size()) == exits) {
            Fail(member, "closes every exit: nobody could get out");
        }
        return ids;
    }

    void People(const Json& json, std::vector<PeopleSetting>& people) const {
        for (std::size_t i = 0; i < Array(json, "people").size(); ++i) {
            const Json& value = json[i];
            const std::string member = "people[" + std::to_string(i) + "]";
            if (value == "saved") {
                // A default PeopleSetting stands for the people as saved.
                people.push_back({});
                continue;
            }
            if (!value.is_object()) {
                Fail(member, "expected \"saved\" or {\"count\": N, \"seed\": S, \"area\": {...}}");
            }
            Members(value, member, {"count", "seed", "area"}, {"count"});
            PeopleSetting crowd;
            crowd.saved = false;
            // Only the bounds of the count are checked here. Whether so many people fit into the
            // area is found out when CrowdPlacement::Place tries to place them.
            crowd.count = static_cast<int>(Integer(value["count"], member + ".count", 1,
                                                   static_cast<std::int64_t>(SaveData::MAX_CHARACTERS)));
            // Without a seed the setting keeps its default of 1, so leaving it out still gives a
            // repeatable crowd.
            if (value.contains("seed")) {
                crowd.seed = static_cast<std::uint64_t>(
                    Integer(value["seed"], member + ".seed", 0, std::numeric_limits<std::int64_t>::max()));
            }
            // Without an area the crowd spreads over the rectangle around the obstacles, exits and
            // saved people, not over the whole floor.
            crowd.area = value.contains("area") ? Area(value["area"], member + ".area") : room.Extent();
            people.push_back(crowd);
        }
    }

    // Takes either a range or a list: {"first": 5, "count": 3} gives 5, 6 and 7. A range cannot
    // repeat a seed, so it returns before the search for duplicates.
    void Seeds(const Json& json, std::vector<std::uint64_t>& seeds) const {
        constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
        if (json.is_object()) {
            Members(json, "seeds", {"first", "count"}, {"first", "count"});
            // Half the range is kept free above `first`, so that adding the count below does not
            // overflow.
            const std::int64_t first = Integer(json["first"], "seeds.first", 0, MAX / 2);
            const std::int64_t count =
                Integer(json["count"], "seeds.count", 1, static_cast<std::int64_t>(SweepFile::MAX_VARIANTS));
            for (std::int64_t s = 0; s < count; ++s) {
                seeds.push_back(static_cast<std::uint64_t>(first + s));
            }
            return;
        }
        for (std::size_t i = 0; i < Array(json, "seeds").size(); ++i) {
            seeds.push_back(
                static_cast<std::uint64_t>(Integer(json[i], "seeds[" + std::to_string(i) + "]", 0, MAX)));
        }
        // The search for duplicates works on a sorted copy, because the seeds themselves keep the
        // order of the file.
        std::vector<std::uint64_t> sorted = seeds;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            Fail("seeds", "names a seed twice");
        }
    }

private:
    static std::string List(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return text;
    }

    [[nodiscard]] std::string FloorText() const {
        return "x " + NumberText::Shortest(room.floor.min.x) + " to " +
               NumberText::Shortest(room.floor.max.x) + " and z " + NumberText::Shortest(room.floor.min.y) +
               " to " + NumberText::Shortest(room.floor.max.y) + " m";
    }

    std::string where;
    // Held by reference, so the layout has to outlive the Reader. Parse keeps to this by using its
    // Reader only within the call.
    const RoomLayout& room;
};

}  // namespace

// Reads and parses the file but does not look at its content: the result may be any JSON value, so
// both callers still have to check that it is an object.
Json SweepFile::Load(const std::filesystem::path& path) {
    std::error_code unknown;
    if (!std::filesystem::is_regular_file(path, unknown)) {
        throw SweepError(path.string() + " cannot be read: not a file");
    }
    try {
        // A bare file name has an empty parent path, which is replaced by the current folder.
        const std::string text = platform::FileStore::ReadAll(
            path.parent_path().empty() ? "." : path.parent_path(), path.filename().string(), MAX_FILE_BYTES);
        return platform::ParseJson(text, path.string());
    } catch (const std::exception& invalid) {
        throw SweepError(path.string() + " is not a sweep file: " + invalid.what());
    }
}

// Needs no RoomLayout, unlike Read, so a caller can find the save file first and build the layout
// from it. The path must be resolved in the same way as in Parse, or the two would name different
// files.
std::filesystem::path SweepFile::EnvironmentOf(const std::filesystem::path& path) {
    const Json json = Load(path);
    if (!json.is_object() || !json.contains("environment") || !json["environment"].is_string() ||
        json["environment"].get<std::string>().empty()) {
        throw SweepError(path.string() + ": environment: expected the path of a save file");
    }
    const std::filesystem::path environment = json["environment"].get<std::string>();
    // A relative path counts from the sweep file's folder, not the current one: "../rooms/a.json"
    // in sweeps/b.json means rooms/a.json beside sweeps.
    return std::filesystem::absolute(environment.is_absolute() ? environment
                                                               : path.parent_path() / environment)
        .lexically_normal();
}

SweepDefinition SweepFile::Read(const std::filesystem::path& path, const RoomLayout& room) {
    return Parse(Load(path), path.string(), path.parent_path(), room);
}

SweepDefinition SweepFile::Parse(const Json& json, const std::string& where,
                                 const std::filesystem::path& folder, const RoomLayout& room) {
    const Reader reader(where, room);
    // Has to come first: it makes sure of an object that holds "environment", which the lines
    // below index without asking.
    reader.Members(json, "", MEMBERS, {"environment"});
    if (!json["environment"].is_string() || json["environment"].get<std::string>().empty()) {
        reader.Fail("environment", "expected the path of a save file");
    }
    SweepDefinition sweep;
    const std::filesystem::path environment = json["environment"].get<std::string>();
    // Absolute, so that a resume from another folder finds the same plan.
    sweep.environment =
        std::filesystem::absolute(environment.is_absolute() ? environment : folder / environment)
            .lexically_normal();
    // An axis left out gets a list with one value, so it goes through the same checks as a written
    // one and leaves the product unchanged. A file with only an environment makes a single
    // variant: saved fires, all exits open, saved people and seed 1.
    reader.Fires(json.value("fires", Json::array({"saved"})), sweep.fires);
    reader.ClosedExits(json.value("closedExits", Json::array({"none"})), sweep.closedExits);
    reader.People(json.value("people", Json::array({"saved"})), sweep.people);
    reader.Seeds(json.value("seeds", Json::array({1})), sweep.seeds);
    // Multiplied as doubles, because four long lists could overflow an integer and slip under the
    // limit. Three fires, two closures, one crowd and ten seeds make 60 variants.
    const double variants =
        static_cast<double>(sweep.fires.size()) * static_cast<double>(sweep.closedExits.size()) *
        static_cast<double>(sweep.people.size()) * static_cast<double>(sweep.seeds.size());
    if (variants > static_cast<double>(MAX_VARIANTS)) {
        throw SweepError(where + ": " + NumberText::Fixed(variants, 0) + " variants; a sweep has at most " +
                         std::to_string(MAX_VARIANTS));
    }
    return sweep;
}

}  // namespace roomevac
