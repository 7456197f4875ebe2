/*
 * Converts a filled report into one JSON object and writes it to disk. ToJson() builds the tree
 * from the small helpers above it, which fix the layout of vectors, rotations, poses and timed
 * texts. Write() passes that tree to WriteJson(), which can also be given a tree built elsewhere.
 * Readers of the output depend on the key names and array orders set here.
 */
#include "app/runner/RunReport.h"

#include <algorithm>
#include <string>

#include "evaluation/EvaluationSummary.h"
#include "platform/storage/FileStore.h"

namespace roomevac {
namespace {

platform::Json Point(const platform::Vec3& v) {
    return platform::Json::array({v.x, v.y, v.z});
}

// The scalar part comes last, so an unrotated pose is written as [0, 0, 0, 1].
platform::Json Rotation(const platform::Quat& q) {
    return platform::Json::array({q.x, q.y, q.z, q.w});
}

platform::Json Poses(const std::vector<RunReport::ObstacleRecord>& poses) {
    // Starting from an explicit array makes an empty list come out as [] and not as null. The
    // other lists here do the same.
    platform::Json list = platform::Json::array();
    for (const RunReport::ObstacleRecord& pose : poses) {
        list.push_back({{"position", Point(pose.position)},
                        {"rotation", Rotation(pose.rotation)},
                        {"scale", Point(pose.scale)}});
    }
    return list;
}

platform::Json CharacterJson(const RunReport::CharacterRecord& character) {
    platform::Json trajectory = platform::Json::array();
    for (const RunReport::TrajectoryPoint& point : character.trajectory) {
        // Each point is a flat array with the time first: a character at (1, 0, 2) after 0.5 s
        // becomes [0.5, 1, 0, 2].
        trajectory.push_back(
            platform::Json::array({point.time, point.position.x, point.position.y, point.position.z}));
    }
    const platform::Rgba& c = character.color;
    // The colour is split: red, green and blue go under "color" and alpha under "opacity". A
    // colour of (1, 0.5, 0, 0.25) gives [1, 0.5, 0] and 0.25.
    return {{"position", Point(character.position)},
            {"rotation", Rotation(character.rotation)},
            {"scale", Point(character.scale)},
            {"arrived", character.arrived},
            {"look", character.look},
            {"color", platform::Json::array({c.r, c.g, c.b})},
            {"opacity", c.a},
            {"traceMode", character.traceMode},
            {"recording", character.recording},
            {"snapshots", character.snapshots},
            {"humanoidGhosts", character.humanoidGhosts},
            {"sphereGhosts", character.sphereGhosts},
            {"trajectory", trajectory}};
}

platform::Json Points(const std::vector<platform::Vec3>& points) {
    platform::Json list = platform::Json::array();
    for (const platform::Vec3& point : points) {
        list.push_back(Point(point));
    }
    return list;
}

platform::Json Texts(const std::vector<RunReport::TimedText>& texts) {
    platform::Json list = platform::Json::array();
    for (const RunReport::TimedText& entry : texts) {
        list.push_back({{"time", entry.time}, {"text", entry.text}});
    }
    return list;
}

}  // namespace

platform::Json RunReport::ToJson() const {
    platform::Json out = platform::Json::object();
    out["session"] = session;
    out["frameRate"] = frameRate;
    // The only key that can be absent, so its presence tells that an error was recorded. Every
    // other key is written even when its list is empty.
    if (error.has_value()) {
        out["error"] = *error;
    }
    out["statusTexts"] = Texts(statusTexts);
    platform::Json messageList = platform::Json::array();
    for (const Message& message : messages) {
        messageList.push_back({{"time", message.time}, {"kind", message.kind}, {"text", message.text}});
    }
    out["messages"] = messageList;
    out["timerTexts"] = Texts(timerTexts);
    out["captions"] = Texts(captions);
    platform::Json logList = platform::Json::array();
    for (const LogLine& line : log) {
        logList.push_back({{"time", line.time}, {"level", line.level}, {"text", line.text}});
    }
    out["log"] = logList;
    platform::Json visibilityList = platform::Json::array();
    for (const VisibilityChange& change : visibility) {
        visibilityList.push_back({{"time", change.time}, {"panel", change.panel}, {"shown", change.shown}});
    }
    out["visibility"] = visibilityList;
    platform::Json selectionList = platform::Json::array();
    for (const TrailSelection& selection : trailSelections) {
        // A cleared selection is written as null with the key kept. Both branches are wrapped in
        // Json because the conditional operator needs one common type.
        selectionList.push_back(
            {{"time", selection.time},
             {"character", selection.character.has_value() ? platform::Json(*selection.character)
                                                           : platform::Json(nullptr)}});
    }
    out["trailSelections"] = selectionList;
    platform::Json characterList = platform::Json::array();
    for (const CharacterRecord& character : characters) {
        characterList.push_back(CharacterJson(character));
    }
    out["characters"] = characterList;
    out["obstacles"] = Poses(obstacles);
    out["arcades"] = Poses(arcades);
    platform::Json runList = platform::Json::array();
    for (const EvacuationResults& run : runs) {
        // Runs use the evaluation's own conversion, so a change to ResultsToJson() also changes
        // this part of the report.
        runList.push_back(EvaluationSummary::ResultsToJson(run));
    }
    out["runs"] = runList;
    out["destinations"] = Points(destinations);
    out["fires"] = Points(fires);
    out["saveFiles"] = saveFiles;
    out["frames"] = frames;
    out["gameTime"] = gameTime;
    // Written in single precision, which shortens the number at the cost of digits beyond a
    // float's range of accuracy.
    out["wallClockSeconds"] = static_cast<float>(wallClockSeconds);
    out["quit"] = quit;
    return out;
}

void RunReport::Write(const std::filesystem::path& path) const {
    WriteJson(ToJson(), path);
}

void RunReport::WriteJson(const platform::Json& report, const std::filesystem::path& path) {
    // Made absolute first because a bare name has no parent: "report.json" alone would give an
    // empty directory, while the absolute path gives the working directory.
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    // The store takes directory and file name separately. The added newline ends the last line of
    // the text.
    platform::FileStore::WriteAtomic(absolute.parent_path(), absolute.filename().string(),
                                     platform::DumpReadable(report) + "\n");
}

}  // namespace roomevac
