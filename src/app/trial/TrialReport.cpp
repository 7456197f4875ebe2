/*
 * Turns the outcome of one trial play into a JSON object and hands it to the run report's own
 * writer, so both kinds of report reach the disk the same way.
 */
#include "app/trial/TrialReport.h"

namespace roomevac {
namespace {

platform::Json Point(const platform::Vec3& v) {
    return platform::Json::array({v.x, v.y, v.z});
}

// An empty optional becomes an explicit null, so the key is there even when the walk never started
// or never arrived.
template <class T>
platform::Json OrNull(const std::optional<T>& value) {
    return value.has_value() ? platform::Json(*value) : platform::Json(nullptr);
}

}  // namespace

platform::Json TrialReport::ToJson() const {
    platform::Json out = platform::Json::object();
    out["scene"] = "trial";
    out["frameRate"] = frameRate;
    // Unlike the two walk times, the error key is left out when there is none, so its presence
    // alone marks a failed trial.
    if (error.has_value()) {
        out["error"] = *error;
    }
    out["start"] = Point(start);
    out["target"] = Point(target);
    out["walkStartTime"] = OrNull(walkStartTime);
    out["arrivalTime"] = OrNull(arrivalTime);
    out["arrivals"] = arrivals;
    out["walkTimeScale"] = walkTimeScale;
    out["walkFixedStep"] = walkFixedStep;
    out["fixedStep"] = fixedStep;
    out["recordingAtEnd"] = recordingAtEnd;
    out["snapshots"] = snapshots;
    out["trailTube"] = {{"vertices", tubeVertices}, {"triangles", tubeTriangles}};
    platform::Json points = platform::Json::array();
    // Points keep the order they were recorded in, and an empty trajectory still gives an empty
    // array.
    for (const TrajectoryPoint& point : trajectory) {
        points.push_back({{"time", point.time}, {"position", Point(point.position)}});
    }
    out["trajectory"] = points;
    platform::Json logList = platform::Json::array();
    for (const RunReport::LogLine& line : log) {
        logList.push_back({{"time", line.time}, {"level", line.level}, {"text", line.text}});
    }
    out["log"] = logList;
    out["screenshots"] = screenshots;
    out["frames"] = frames;
    out["gameTime"] = gameTime;
    out["wallClockSeconds"] = static_cast<float>(wallClockSeconds);
    return out;
}

// The JSON is built in full before the writer is called.
void TrialReport::Write(const std::filesystem::path& path) const {
    RunReport::WriteJson(ToJson(), path);
}

}  // namespace roomevac
