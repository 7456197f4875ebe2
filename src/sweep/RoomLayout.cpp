/*
 * Reduces a saved environment to a flat plan and answers geometric questions about it. Of applies
 * the node transforms of the save data and drops the height, so the y of a Vec2 here is the z of
 * the room. NearObstacle and Extent work on the resulting footprints and points, and ToJson and
 * FromJson carry the same plan through JSON. Footprint corners must stay in order around the
 * obstacle, since the tests join each corner to the next and the last to the first.
 */
#include "sweep/RoomLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/DefaultScene.h"
#include "platform/math/Quat.h"

namespace roomevac {
namespace {

using platform::Vec2;
using platform::Vec3;

Vec2 Floor(const Vec3& point) {
    return {point.x, point.z};
}

// Projects `p` onto the line through `a` and `b` and clamps the position to the segment, so past
// an end the distance is to that end point. When both ends coincide, t stays 0 and the division is
// skipped.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    float t = 0.0F;
    if (lengthSquared > 0.0F) {
        t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared, 0.0F, 1.0F);
    }
    return (p - (a + ab * t)).Length();
}

/// Whether `p` lies inside the convex quadrilateral, whichever way its corners run.
bool Inside(Vec2 p, const RoomLayout::Footprint& corners) {
    int positive = 0;
    int negative = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec2 a = corners[i];
        const Vec2 b = corners[(i + 1) % corners.size()];
        // The sign tells which side of the edge `p` is on. For the square (0, 0), (1, 0), (1, 1),
        // (0, 1) the centre gives 0.5 four times and is inside; (2, 0.5) gives 0.5 for the first
        // edge and -1 for the second and is outside. A point on an edge gives 0, which counts for
        // neither side.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        positive += cross > 0.0F ? 1 : 0;
        negative += cross < 0.0F ? 1 : 0;
    }
    return positive == 0 || negative == 0;
}

platform::Json PointJson(Vec2 p) {
    return platform::Json::array({p.x, p.y});
}

Vec2 PointFrom(const platform::Json& json) {
    return {json.at(0).get<float>(), json.at(1).get<float>()};
}

}  // namespace

RoomLayout RoomLayout::Of(const SaveData& data) {
    RoomLayout layout;
    const ParentData& obstacleParent = data.obstacleParentData;
    // The obstacle's body is the unit box from (-1, 0, 0) to (0, 1, 1) of its node, scaled.
    const std::array<Vec3, 4> corners{{{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}}};
    for (const ObstacleData& obstacle : data.obstacleData) {
        Footprint footprint{};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // Scale, then rotate, then move within the parent, and only then the parent's own
            // rotation and position; in another order a turned or stretched obstacle would land
            // elsewhere.
            const Vec3 local =
                obstacle.localPos + obstacle.localRot * Vec3::Scale(corners[i], obstacle.localScale);
            footprint[i] = Floor(obstacleParent.localPos + obstacleParent.localRot * local);
        }
        layout.obstacles.push_back(footprint);
    }
    for (const Vec3& destination : data.destinations) {
        layout.exits.push_back(Floor(destination));
    }
    const ParentData& characterParent = data.characterParentData;
    for (const CharacterData& character : data.characterData) {
        layout.people.push_back(
            Floor(characterParent.localPos + characterParent.localRot * character.localPos));
    }
    // The floor is a square centred on the head's start and takes nothing from `data`, so it is
    // the same for every save file.
    constexpr float HALF = DefaultScene::WALKABLE_SIZE * 0.5F;
    layout.floor = {{DefaultScene::HEAD_START.x - HALF, DefaultScene::HEAD_START.z - HALF},
                    {DefaultScene::HEAD_START.x + HALF, DefaultScene::HEAD_START.z + HALF}};
    return layout;
}

bool RoomLayout::NearObstacle(Vec2 point, float clearance) const {
    return std::any_of(obstacles.begin(), obstacles.end(), [&](const Footprint& footprint) {
        // Edge distance alone would miss a point deep inside a large obstacle.
        if (Inside(point, footprint)) {
            return true;
        }
        for (std::size_t i = 0; i < footprint.size(); ++i) {
            if (DistanceToSegment(point, footprint[i], footprint[(i + 1) % footprint.size()]) < clearance) {
                return true;
            }
        }
        return false;
    });
}

FloorArea RoomLayout::Extent() const {
    FloorArea extent{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                     {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    const auto include = [&extent](Vec2 p) {
        extent.min = {std::min(extent.min.x, p.x), std::min(extent.min.y, p.y)};
        extent.max = {std::max(extent.max.x, p.x), std::max(extent.max.y, p.y)};
    };
    for (const Footprint& footprint : obstacles) {
        std::for_each(footprint.begin(), footprint.end(), include);
    }
    std::for_each(exits.begin(), exits.end(), include);
    std::for_each(people.begin(), people.end(), include);
    // The corners start out reversed, so they are still reversed only when nothing was included;
    // the floor then stands in.
    if (extent.min.x > extent.max.x) {
        return floor;
    }
    return extent;
}

platform::Json RoomLayout::ToJson() const {
    platform::Json obstacleList = platform::Json::array();
    for (const Footprint& footprint : obstacles) {
        platform::Json ring = platform::Json::array();
        for (const Vec2& corner : footprint) {
            ring.push_back(PointJson(corner));
        }
        obstacleList.push_back(ring);
    }
    const auto points = [](const std::vector<Vec2>& list) {
        platform::Json json = platform::Json::array();
        for (const Vec2& p : list) {
            json.push_back(PointJson(p));
        }
        return json;
    };
    return {{"obstacles", obstacleList},
            {"exits", points(exits)},
            {"people", points(people)},
            {"floor", {{"min", PointJson(floor.min)}, {"max", PointJson(floor.max)}}}};
}

RoomLayout RoomLayout::FromJson(const platform::Json& json) {
    RoomLayout layout;
    try {
        for (const platform::Json& ring : json.at("obstacles")) {
            Footprint footprint{};
            for (std::size_t i = 0; i < footprint.size(); ++i) {
                footprint[i] = PointFrom(ring.at(i));
            }
            layout.obstacles.push_back(footprint);
        }
        for (const platform::Json& exit : json.at("exits")) {
            layout.exits.push_back(PointFrom(exit));
        }
        for (const platform::Json& person : json.at("people")) {
            layout.people.push_back(PointFrom(person));
        }
        layout.floor = {PointFrom(json.at("floor").at("min")), PointFrom(json.at("floor").at("max"))};
    } catch (const std::exception& malformed) {
        // A missing key and a wrong type alike leave as one error type, with `room: ` in front of
        // the cause.
        throw platform::JsonError(std::string("room: ") + malformed.what());
    }
    return layout;
}

}  // namespace roomevac
