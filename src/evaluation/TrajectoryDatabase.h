#pragma once

#include <filesystem>
#include <string>

#include "evaluation/EvaluatedRun.h"

namespace roomevac {

/// Writes a run's trajectories as an SQLite file in the layout of JuPedSim's trajectory files,
/// version 2, which pedestrian-trajectory analysis tools read:
/// - metadata(key TEXT PRIMARY KEY, value TEXT): "version" 2, "fps", and the bounds of the positions
///   "xmin", "xmax", "ymin", "ymax";
/// - trajectory_data(frame, id, pos_x, pos_y, ori_x, ori_y): one row per person and frame until it is
///   out, the floor's x and z as pos_x and pos_y;
/// - geometry(hash, wkt): the walkable area (WalkableArea) as a valid WKT polygon;
/// - frame_data(frame, geometry_hash): the geometry of each frame;
/// - exits(id, pos_x, pos_y, radius): each exit, and how close a person comes before it counts as out
///   and leaves the data (tools that know only the layout above ignore this table).
class TrajectoryDatabase {
public:
    TrajectoryDatabase() = delete;

    /// The walkable area of the run as WKT.
    [[nodiscard]] static std::string WalkableAreaWkt(const EvaluatedRun& run);
    /// Replaces `file` with the run's database, in one step. Throws EvaluationError when it cannot.
    static void Write(const EvaluatedRun& run, const std::filesystem::path& file);

private:
    /// Creates the database at `partial` and fills it.
    static void Fill(const EvaluatedRun& run, const std::filesystem::path& partial);
};

}  // namespace roomevac
