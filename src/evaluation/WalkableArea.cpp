/*
 * Works out which parts of a run's floor stay walkable, who starts on each part and which exits it
 * reaches, then writes one part as WKT. Walkable subtracts the obstacles from the floor rectangle;
 * Of splits the difference into polygons, sorts them by area, assigns exits and people by distance
 * and ranks the pieces. All helpers share one Geos context, which also collects the error text and
 * must outlive every Geometry, as each is freed through its handle. In Of, `polygons` and
 * `result.pieces` run in parallel, so an index into one fits the other.
 */
#include "evaluation/WalkableArea.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "evaluation/EvaluationError.h"

namespace roomevac {
namespace {

// Footprints smaller than this cover nothing, square metres; GEOS refuses their rings.
constexpr double MIN_FOOTPRINT_AREA = 1e-9;
// A person this close to a piece stands on it, metres (start positions lie on the navigation mesh).
constexpr double STANDS_ON = 0.01;
// Further above or below the floor than this, a person stands on none of it, metres.
constexpr float OFF_THE_FLOOR = 1.0F;

/// One GEOS context, whose errors become the message of the next EvaluationError.
class Geos {
public:
    Geos() : handle(GEOS_init_r()) {
        // GEOS keeps the address of lastError, so the object must stay where it is.
        GEOSContext_setErrorMessageHandler_r(handle, &Geos::OnError, &lastError);
    }
    ~Geos() { GEOS_finish_r(handle); }
    // A copy would finish the same handle twice, while errors would still go to the first object's
    // string.
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    [[nodiscard]] GEOSContextHandle_t Handle() const { return handle; }

    /// Throws when `geometry` is null: the operation named `what` failed.
    GEOSGeometry* Check(GEOSGeometry* geometry, const char* what) const {
        if (geometry == nullptr) {
            throw EvaluationError(std::string("cannot compute the walkable area (") + what +
                                  "): " + lastError);
        }
        return geometry;
    }

private:
    GEOSContextHandle_t handle;
    std::string lastError;

    // Static because GEOS calls it through a plain C function pointer; `userdata` is the lastError
    // registered in the constructor.
    static void OnError(const char* message, void* userdata) {
        *static_cast<std::string*>(userdata) = message != nullptr ? message : "unknown error";
    }
};

// Carries the handle because GEOS needs the context to destroy a geometry.
struct GeometryFree {
    GEOSContextHandle_t handle;
    void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(handle, geometry); }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryFree>;

// Takes over `geometry`. A null throws before the pointer is built, so callers need not test the
// result.
Geometry Own(const Geos& geos, GEOSGeometry* geometry, const char* what) {
    return {geos.Check(geometry, what), GeometryFree{geos.Handle()}};
}

/// A closed ring through `corners`, as a polygon without holes.
GEOSGeometry* Polygon(const Geos& geos, const std::vector<platform::Vec2>& corners) {
    const GEOSContextHandle_t h = geos.Handle();
    // One point more than the corners, as GEOS wants the first repeated at the end: with four
    // corners, index 4 wraps to 0. `corners` must not be empty, or the modulo divides by zero.
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(h, static_cast<unsigned>(corners.size() + 1), 2);
    for (std::size_t i = 0; i <= corners.size(); ++i) {
        const platform::Vec2& corner = corners[i % corners.size()];
        GEOSCoordSeq_setXY_r(h, sequence, static_cast<unsigned>(i), corner.x, corner.y);
    }
    // The ring takes over the sequence and the polygon takes over the ring, so neither is freed
    // here. The caller owns the polygon returned.
    GEOSGeometry* ring = geos.Check(GEOSGeom_createLinearRing_r(h, sequence), "ring");
    return geos.Check(GEOSGeom_createPolygon_r(h, ring, nullptr, 0), "polygon");
}

double AreaOf(const Geos& geos, const GEOSGeometry* geometry) {
    // Stays 0.0 if GEOS delivers no area, and the callers then drop the shape.
    double area = 0.0;
    GEOSArea_r(geos.Handle(), geometry, &area);
    return area;
}

double DistanceTo(const Geos& geos, const GEOSGeometry* piece, const platform::Vec2& point) {
    const Geometry at = Own(geos, GEOSGeom_createPointFromXY_r(geos.Handle(), point.x, point.y), "point");
    // Zero for a point inside the piece or on its edge, positive in a hole. Infinity, if GEOS sets
    // nothing, fails every "close enough" test.
    double distance = INFINITY;
    GEOSDistance_r(geos.Handle(), piece, at.get(), &distance);
    return distance;
}

/// The floor rectangle minus the union of the footprints.
Geometry Walkable(const Geos& geos, const EvaluatedRun& run) {
    const GEOSContextHandle_t h = geos.Handle();
    const platform::Vec2 lo = run.walkableMin;
    const platform::Vec2 hi = run.walkableMax;
    Geometry floor = Own(geos, Polygon(geos, {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}), "floor");
    std::vector<GEOSGeometry*> boxes;
    for (const EvaluatedRun::Footprint& footprint : run.obstacles) {
        const std::vector<platform::Vec2> corners(footprint.begin(), footprint.end());
        const bool finite = std::all_of(corners.begin(), corners.end(), [](const platform::Vec2& p) {
            return std::isfinite(p.x) && std::isfinite(p.y);
        });
        if (!finite) {
            continue;
        }
        // Held as a raw pointer because the collection below takes ownership; a box that is
        // skipped has to be destroyed by hand.
        GEOSGeometry* box = Polygon(geos, corners);
        if (AreaOf(geos, box) < MIN_FOOTPRINT_AREA) {
            GEOSGeom_destroy_r(h, box);
            continue;
        }
        boxes.push_back(box);
    }
    if (boxes.empty()) {
        return floor;
    }
    // The collection takes the boxes; overlapping ones are merged by the union.
    const Geometry all = Own(geos,
                             GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, boxes.data(),
                                                         static_cast<unsigned>(boxes.size())),
                             "collection");
    const Geometry blocked = Own(geos, GEOSUnaryUnion_r(h, all.get()), "union");
    // Gives one polygon, several or an empty shape. A box across the full depth of a 10 by 4 metre
    // floor, from x = 4 to x = 5, leaves pieces of 16 and 20 square metres. Parts of a box beyond
    // the floor change nothing.
    return Own(geos, GEOSDifference_r(h, floor.get(), blocked.get()), "difference");
}

std::string WktOf(const Geos& geos, const GEOSGeometry* geometry) {
    const GEOSContextHandle_t h = geos.Handle();
    GEOSWKTWriter* writer = GEOSWKTWriter_create_r(h);
    GEOSWKTWriter_setTrim_r(h, writer, 1);
    char* text = GEOSWKTWriter_write_r(h, writer, geometry);
    // Destroyed before the null test, so the writer is freed on both paths.
    GEOSWKTWriter_destroy_r(h, writer);
    if (text == nullptr) {
        throw EvaluationError("cannot write the walkable area as WKT");
    }
    std::string wkt(text);
    // The text belongs to GEOS and goes back to its allocator once copied.
    GEOSFree_r(h, text);
    return wkt;
}

}  // namespace

WalkableArea WalkableArea::Of(const EvaluatedRun& run) {
    // Declared first so that it is destroyed last, after the geometries that need its handle.
    const Geos geos;
    const GEOSContextHandle_t h = geos.Handle();
    const Geometry walkable = Walkable(geos, run);

    // The polygons of the result, each with whom and what it holds.
    std::vector<const GEOSGeometry*> polygons;
    // A single polygon counts as one geometry and is its own part 0, so one piece and many take
    // the same path. The parts are borrowed and live only as long as `walkable`.
    for (int i = 0; i < GEOSGetNumGeometries_r(h, walkable.get()); ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(h, walkable.get(), i);
        if (GEOSGeomTypeId_r(h, part) == GEOS_POLYGON && AreaOf(geos, part) > 0.0) {
            polygons.push_back(part);
        }
    }
    std::sort(polygons.begin(), polygons.end(), [&](const GEOSGeometry* a, const GEOSGeometry* b) {
        return AreaOf(geos, a) > AreaOf(geos, b);
    });

    WalkableArea result;
    for (const GEOSGeometry* polygon : polygons) {
        Piece piece;
        piece.area = AreaOf(geos, polygon);
        for (std::size_t k = 0; k < run.results.exits.size(); ++k) {
            const platform::Vec3& exit = run.results.exits[k];
            // An exit need not lie on the piece: with a radius of 0.5, one 0.3 metres outside
            // still counts, and it may count for several pieces. The floor of 0.01 absorbs
            // rounding when the radius is tiny.
            if (DistanceTo(geos, polygon, {exit.x, exit.z}) <=
                std::max(double{run.arrivalRadius}, STANDS_ON)) {
                piece.exits.push_back(static_cast<int>(k) + 1);
            }
        }
        result.pieces.push_back(std::move(piece));
    }
    for (const PersonResult& person : run.results.people) {
        const platform::Vec3 start =
            person.trajectory.empty() ? platform::Vec3{} : person.trajectory.front().position;
        // Takes the first match, so a person within reach of two pieces goes to the larger one.
        const auto on = std::find_if(polygons.begin(), polygons.end(), [&](const GEOSGeometry* polygon) {
            return DistanceTo(geos, polygon, {start.x, start.z}) <= STANDS_ON;
        });
        if (person.trajectory.empty() || on == polygons.end() ||
            std::fabs(start.y - run.floorHeight) > OFF_THE_FLOOR) {
            result.offFloor.push_back(person.id);
            continue;
        }
        Piece& piece = result.pieces[static_cast<std::size_t>(on - polygons.begin())];
        piece.people.push_back(person.id);
        if (piece.exits.empty()) {
            result.noExit.push_back(person.id);
        }
    }

    // The piece with the most people who can leave it; then the most people; then the largest.
    const auto rank = [](const Piece& piece) {
        // Tuples compare left to right: 30 people without an exit rank (0, 30, area) and lose to 5
        // people with one, (5, 5, area).
        const std::size_t leaving = piece.exits.empty() ? 0 : piece.people.size();
        return std::make_tuple(leaving, piece.people.size(), piece.area);
    };
    for (std::size_t i = 0; i < result.pieces.size(); ++i) {
        // The first piece is taken unconditionally, so one is written even if nobody stands on it.
        // The strict comparison leaves ties with the earlier piece.
        if (result.written < 0 ||
            rank(result.pieces[i]) > rank(result.pieces[static_cast<std::size_t>(result.written)])) {
            result.written = static_cast<int>(i);
        }
    }
    if (result.written < 0) {
        result.wkt = "POLYGON EMPTY";
    } else {
        // Normalizing changes a geometry in place, and the polygons are only borrowed from
        // `walkable`, hence the copy.
        const Geometry chosen =
            Own(geos, GEOSGeom_clone_r(h, polygons[static_cast<std::size_t>(result.written)]), "copy");
        // Puts the rings and their starting points in a standard order, so the text, and the hash
        // taken from it, does not depend on how GEOS happened to build the shape.
        GEOSNormalize_r(h, chosen.get());
        result.wkt = WktOf(geos, chosen.get());
    }
    std::sort(result.noExit.begin(), result.noExit.end());
    return result;
}

}  // namespace roomevac
