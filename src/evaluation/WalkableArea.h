#pragma once

#include <string>
#include <vector>

#include "evaluation/EvaluatedRun.h"

namespace roomevac {

/// Where the people of a run can walk: the floor minus the union of the obstacles' footprints, clipped
/// to the floor, computed with GEOS. Obstacles may cut the floor into pieces; the trajectory file gets
/// the one piece that holds the most people who can reach an exit from it (a trajectory tool takes one
/// simple polygon), and the others are named by the people standing on them.
class WalkableArea {
public:
    /// One connected piece of the walkable floor.
    struct Piece {
        double area = 0.0;        ///< Square metres.
        std::vector<int> people;  ///< Ids of the people who start on it.
        std::vector<int> exits;   ///< Exits (1 for the first) within the arrival radius of it.
    };

    std::string wkt;  ///< The written piece as a valid WKT polygon; "POLYGON EMPTY" when nothing is walkable.
    std::vector<Piece> pieces;  ///< Every piece, largest first.
    int written = -1;           ///< Index of the written piece in `pieces`; -1 when there is none.
    std::vector<int> noExit;    ///< Ids of people on a piece without an exit, ascending.
    std::vector<int> offFloor;  ///< Ids of people who start on no piece (off the floor, inside a box).

    /// The walkable area of `run`, from its floor rectangle, its obstacles' footprints, its people's
    /// first positions and its exits. Throws EvaluationError when GEOS cannot compute it.
    [[nodiscard]] static WalkableArea Of(const EvaluatedRun& run);
};

}  // namespace roomevac
