/*
 * Turns the record of a run into JSON and writes it to disk. ToJson builds the whole tree from
 * small helpers for points and timed texts, Print lays it out with indentation but keeps lists of
 * numbers on one line, and Write stores the text in one step. An empty list is still written as a
 * list, so a reader finds the same keys each time, except for the error.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <string>

#include "platform/storage/FileStore.h"

namespace roomevac {
namespace {

platform::Json Point(const platform::Vec3& v) {
    return platform::Json::array({v.x, v.y, v.z});
}

platform::Json Points(const std::vector<platform::Vec3>& points) {
    // Started as an array on purpose: a default JSON value is null, and that is what an empty list
    // would otherwise become.
    platform::Json list = platform::Json::array();
    for (const platform::Vec3& point : points) {
        list.push_back(Point(point));
    }
    return list;
}

platform::Json Texts(const std::vector<RunReport::TimedText>& texts) {
    platform::Json list = platform::Json::array();
    for (const RunReport::TimedText& entry : texts) {
        // A braced list of pairs that each begin with a string becomes an object, not an array of
        // arrays.
        list.push_back({{"time", entry.time}, {"text", entry.text}});
    }
    return list;
}

/// Indented JSON with each list of plain numbers (a point, a rotation) on one line.
void Print(const platform::Json& value, int depth, std::string& out) {
    // Two spaces per level: at depth 1 the items are indented by four and the closing bracket by
    // two. The opening bracket needs no indent, as it follows its key or the indent the caller
    // wrote.
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    // A point such as [1.0,0.0,2.5] ends here, while a list of points does not, since its items
    // are arrays; it gets one point per line.
    if (value.is_array() && !value.empty() &&
        std::all_of(value.begin(), value.end(),
                    [](const platform::Json& item) { return item.is_number(); })) {
        out += value.dump();
        return;
    }
    // Empty arrays and objects fall through to the plain dump at the end and appear as [] or {}.
    if ((value.is_array() || value.is_object()) && !value.empty()) {
        const bool object = value.is_object();
        out += object ? "{\n" : "[\n";
        bool first = true;
        for (auto item = value.begin(); item != value.end(); ++item) {
            // The separator is written before each item but the first, so no comma follows the
            // last one.
            out += first ? "" : ",\n";
            first = false;
            out += indent;
            if (object) {
                // Dumping the key as a JSON string adds the quotes and escapes special characters.
                out += platform::Json(item.key()).dump() + ": ";
            }
            Print(*item, depth + 1, out);
        }
        out += "\n" + closing + (object ? "}" : "]");
        return;
    }
    out += value.dump();
}

}  // namespace

platform::Json RunReport::ToJson() const {
    platform::Json out = platform::Json::object();
    out["session"] = session;
    out["frameRate"] = frameRate;
    // The key exists only for a failed run, so its presence alone tells failure from success.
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
    platform::Json characterList = platform::Json::array();
    for (const CharacterRecord& character : characters) {
        characterList.push_back({{"position", Point(character.position)},
                                 {"arrived", character.arrived},
                                 {"trajectory", Points(character.trajectory)}});
    }
    out["characters"] = characterList;
    platform::Json obstacleList = platform::Json::array();
    for (const ObstacleRecord& obstacle : obstacles) {
        const platform::Quat& q = obstacle.rotation;
        // The order is x, y, z, w, with the scalar part last.
        obstacleList.push_back({{"position", Point(obstacle.position)},
                                {"rotation", platform::Json::array({q.x, q.y, q.z, q.w})},
                                {"scale", Point(obstacle.scale)}});
    }
    out["obstacles"] = obstacleList;
    out["destinations"] = Points(destinations);
    out["fires"] = Points(fires);
    out["saveFiles"] = saveFiles;
    out["frames"] = frames;
    out["gameTime"] = gameTime;
    // Narrowed from double to float, which leaves about seven significant digits.
    out["wallClockSeconds"] = static_cast<float>(wallClockSeconds);
    out["quit"] = quit;
    return out;
}

void RunReport::Write(const std::filesystem::path& path) const {
    // A bare name such as "run.json" has no parent folder; made absolute first, it gets the
    // current directory.
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    std::string text;
    Print(ToJson(), 0, text);
    platform::FileStore::WriteAtomic(absolute.parent_path(), absolute.filename().string(), text + "\n");
}

}  // namespace roomevac
