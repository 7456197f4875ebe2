/*
 * Turns the text of a scripted session into a SessionFile or throws a SessionFileError at the
 * first problem, so a caller never sees a partial result. `Read` loads a file and hands its text
 * to `Parse`, which works in a fixed order: size limit, a syntax pass that builds nothing, nesting
 * limit, JSON tree, line index, repeated members. Only then does SchemaReader walk the tree,
 * carrying a JSON pointer beside each value so that a failure can be traced to its line through
 * the index. The order matters because the line index expects valid JSON and recurses once per
 * level.
 */
#include "platform/session/SessionFileReader.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/session/JsonLineIndex.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Names are matched exactly and with case, so "a" is not "A". The array has XR_BUTTON_COUNT
// places, and one left without a row would hold an empty name that matches "". Buttons spells the
// names out again in its error message, so the two lists change together.
constexpr std::array<std::pair<std::string_view, XrButton>, XR_BUTTON_COUNT> BUTTON_NAMES{{
    {"A", XrButton::one},
    {"B", XrButton::two},
    {"X", XrButton::three},
    {"Y", XrButton::four},
    {"menu", XrButton::start},
    {"leftStickClick", XrButton::leftStickClick},
    {"rightStickClick", XrButton::rightStickClick},
}};

// Adds the quotes only; quotes or control characters inside `text` are not escaped.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

/// "\"a\", \"b\" or \"c\"".
std::string QuotedList(std::span<const std::string_view> names, std::string_view lastJoin) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // `lastJoin` replaces the comma before the last name only. Two names give "left" or
            // "right" with no comma, and a single name gets no join.
            list += i + 1 == names.size() ? lastJoin : ", ";
        }
        list += Quoted(names[i]);
    }
    return list;
}

std::string QuotedList(std::initializer_list<std::string_view> names, std::string_view lastJoin) {
    // The span only points at the caller's braced list, which lives until the end of the calling
    // expression; that is long enough because the result is a new string.
    return QuotedList(std::span<const std::string_view>(names.begin(), names.size()), lastJoin);
}

/// Checks the members of a parsed document, naming the line of whatever is wrong.
class SchemaReader {
public:
    SchemaReader(const std::string& sourceName, const JsonLineIndex& lineIndex)
        : source(sourceName), index(lineIndex) {}

    // Every schema error leaves through here. As it never returns, the checks need no else branch
    // and can use their value right after the call. The pointer may name a member that does not
    // exist, since the index then answers with the nearest enclosing value; the empty pointer
    // stands for the root.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
        throw SessionFileError(source + ":" + std::to_string(index.LineOf(pointer)) + ": " + what);
    }

    /// Refuses members outside `allowed`, the first one in the text first.
    void CheckMembers(const Json& object, const std::string& pointer,
                      std::initializer_list<std::string_view> allowed) const {
        CheckMembers(object, pointer, std::span<const std::string_view>(allowed.begin(), allowed.size()));
    }
    void CheckMembers(const Json& object, const std::string& pointer,
                      std::span<const std::string_view> allowed) const {
        const std::string* firstUnknown = nullptr;
        int firstLine = 0;
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) {
                continue;
            }
            const int line = index.LineOf(JsonLineIndex::Child(pointer, key));
            if (firstUnknown == nullptr || line < firstLine) {
                // The key is stored in the object itself, so its address stays good after the loop
                // has moved on.
                firstUnknown = &key;
                firstLine = line;
            }
        }
        if (firstUnknown != nullptr) {
            Fail(JsonLineIndex::Child(pointer, *firstUnknown),
                 "unexpected member " + Quoted(*firstUnknown) + "; expected " + QuotedList(allowed, " or "));
        }
    }

    // Gives nothing for a value that is no number or that a float cannot hold. The range is tested
    // on the double, because converting one beyond the float range is undefined: 1e39 is a finite
    // double but lies above FLT_MAX, so it is refused here.
    static std::optional<float> ToFloat(const Json& value) {
        if (!value.is_number()) {
            return std::nullopt;
        }
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::abs(number) > FLT_MAX) {
            return std::nullopt;
        }
        return static_cast<float>(number);
    }

    float Number(const Json& value, const std::string& pointer, std::string_view name) const {
        const std::optional<float> number = ToFloat(value);
        if (!number.has_value()) {
            Fail(pointer, "expected a number for " + Quoted(name));
        }
        return *number;
    }

    /// A number > 0 and at most `high`.
    float Positive(const Json& value, const std::string& pointer, std::string_view name, float high) const {
        // Number runs first, so a wrong type gets its own message before the range is looked at.
        // Zero is refused and `high` itself is accepted.
        const float number = Number(value, pointer, name);
        if (number <= 0.0F || number > high) {
            // A stream writes a limit of 1 as "1", where std::to_string would write "1.000000".
            std::ostringstream what;
            what << "expected a number > 0 and <= " << high << " for " << Quoted(name);
            Fail(pointer, what.str());
        }
        return number;
    }

    float InRange(const Json& value, const std::string& pointer, std::string_view name, float low,
                  float high) const {
        // Both ends belong to the range. The comparison is made after rounding to float, so with a
        // limit of 1 the text 1.00000001 becomes 1.0F and passes.
        const float number = Number(value, pointer, name);
        if (number < low || number > high) {
            std::ostringstream what;
            what << "expected a number from " << low << " to " << high << " for " << Quoted(name);
            Fail(pointer, what.str());
        }
        return number;
    }

    bool Bool(const Json& value, const std::string& pointer, std::string_view name) const {
        // Nothing is converted: 0, 1 and "true" are refused.
        if (!value.is_boolean()) {
            Fail(pointer, "expected true or false for " + Quoted(name));
        }
        return value.get<bool>();
    }

    std::string Text(const Json& value, const std::string& pointer, std::string_view name) const {
        // The type test has to stand first, because get_ref throws the library's own exception for
        // any other type, and that one would carry no line. A string of spaces counts as
        // non-empty.
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            Fail(pointer, "expected a non-empty string for " + Quoted(name));
        }
        return value.get<std::string>();
    }

    Vec3 Point(const Json& value, const std::string& pointer, std::string_view name) const {
        // Built up front because two checks share it. The elements go through ToFloat instead of
        // Number so that a bad one is answered with the form of the whole triple.
        std::ostringstream what;
        what << "expected [x, y, z] numbers from " << -SessionFileReader::MAX_COORDINATE << " to "
             << SessionFileReader::MAX_COORDINATE << " for " << Quoted(name);
        if (!value.is_array() || value.size() != 3) {
            Fail(pointer, what.str());
        }
        std::array<float, 3> xyz{};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::optional<float> number = ToFloat(value[i]);
            if (!number.has_value() || std::abs(*number) > SessionFileReader::MAX_COORDINATE) {
                // Points at the element, for example /steps/2/aim/1. If that number stands on its
                // array's line, the index answers with the array's place, which is the same line.
                Fail(JsonLineIndex::Child(pointer, i), what.str());
            }
            xyz[i] = *number;
        }
        return {xyz[0], xyz[1], xyz[2]};
    }

    Vec3 Direction(const Json& value, const std::string& pointer, std::string_view name) const {
        const Vec3 direction = Point(value, pointer, name);
        // Tests the normalized vector, so besides [0, 0, 0] this refuses whatever Normalized()
        // turns into a zero vector.
        if (direction.Normalized().SqrLength() == 0.0F) {
            Fail(pointer, "expected a non-zero direction for " + Quoted(name));
        }
        // Returned as written: [0, 0, 2] keeps its length of 2, so whoever needs a unit vector has
        // to normalize it.
        return direction;
    }

    Vec2 Stick(const Json& value, const std::string& pointer, std::string_view name) const {
        const std::string what = "expected [x, y] numbers from -1 to 1 for " + Quoted(name);
        if (!value.is_array() || value.size() != 2) {
            Fail(pointer, what);
        }
        std::array<float, 2> xy{};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::optional<float> number = ToFloat(value[i]);
            // Each axis is limited by itself, so [1, 1] passes although its length is above 1.
            if (!number.has_value() || *number < -1.0F || *number > 1.0F) {
                Fail(JsonLineIndex::Child(pointer, i), what);
            }
            xy[i] = *number;
        }
        return {xy[0], xy[1]};
    }

    XrSide Side(const Json& value, const std::string& pointer, std::string_view name) const {
        // Comparing a JSON value of another type with a string yields false, so numbers and
        // objects fall through to the error without a type check of their own.
        if (value == "left") {
            return XrSide::left;
        }
        if (value == "right") {
            return XrSide::right;
        }
        Fail(pointer, "expected \"left\" or \"right\" for " + Quoted(name));
    }

    std::vector<XrButton> Buttons(const Json& value, const std::string& pointer,
                                  std::string_view name) const {
        if (!value.is_array()) {
            Fail(pointer, "expected an array of button names for " + Quoted(name));
        }
        std::vector<XrButton> buttons;
        // An empty array gives an empty list, and a name written twice is kept twice. An element
        // that is not a string equals none of the names and is reported like an unknown one.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const auto found = std::find_if(BUTTON_NAMES.begin(), BUTTON_NAMES.end(),
                                            [&](const auto& entry) { return value[i] == entry.first; });
            if (found == BUTTON_NAMES.end()) {
                Fail(JsonLineIndex::Child(pointer, i),
                     "expected a button name (" +
                         QuotedList({"A", "B", "X", "Y", "menu", "leftStickClick", "rightStickClick"},
                                    " or ") +
                         ") in " + Quoted(name));
            }
            buttons.push_back(found->second);
        }
        return buttons;
    }

    /// {"left": ..., "right": ...} with at least one side.
    template <class T, class ReadOne>
    SideValues<T> Sides(const Json& value, const std::string& pointer, std::string_view name,
                        ReadOne readOne) const {
        if (!value.is_object() || value.empty()) {
            Fail(pointer, "expected an object with \"left\" and/or \"right\" for " + Quoted(name));
        }
        // The object is known to have a member by now, so once only these two names are allowed,
        // at least one side is present.
        CheckMembers(value, pointer, {"left", "right"});
        SideValues<T> sides;
        // The left side is read first whatever the text's order. For "trigger" with {"right": 0.5}
        // only the right side is assigned, and `readOne` gets 0.5, a pointer ending in
        // /trigger/right and the name "trigger.right" for its messages.
        for (const XrSide side : {XrSide::left, XrSide::right}) {
            const std::string key = side == XrSide::left ? "left" : "right";
            if (value.contains(key)) {
                sides[side] =
                    readOne(value[key], JsonLineIndex::Child(pointer, key), std::string(name) + "." + key);
            }
        }
        return sides;
    }

    /// {"position": [x, y, z], "forward": [x, y, z]}, at least one of them; `extra` members allowed too.
    PoseChange ReadPoseChange(const Json& value, const std::string& pointer, std::string_view name,
                              std::initializer_list<std::string_view> allowed) const {
        // Comes before the member check, so {"side": "left"} and {"pos": [0, 0, 0]} are both told
        // that a position or a direction is needed. One of the two is enough; the other is then
        // not assigned.
        if (!value.is_object() || (!value.contains("position") && !value.contains("forward"))) {
            Fail(pointer, "expected an object with \"position\" and/or \"forward\" for " + Quoted(name));
        }
        CheckMembers(value, pointer, allowed);
        PoseChange change;
        if (value.contains("position")) {
            change.position = Point(value["position"], JsonLineIndex::Child(pointer, "position"), "position");
        }
        if (value.contains("forward")) {
            change.forward = Direction(value["forward"], JsonLineIndex::Child(pointer, "forward"), "forward");
        }
        return change;
    }

    SessionCondition Condition(const Json& value, const std::string& pointer) const {
        const std::string what =
            "expected \"allArrived\" or an object with \"status\", \"timer\", \"egress\" or \"message\" for "
            "\"until\"";
        if (value == "allArrived") {
            return {SessionCondition::Kind::allArrived, ""};
        }
        // Exactly one member, so that two conditions can never be combined in one object. Together
        // with the member check below, this settles which names the branches after it can meet.
        if (!value.is_object() || value.size() != 1) {
            Fail(pointer, what);
        }
        CheckMembers(value, pointer, SessionFileReader::CONDITION_MEMBERS);
        if (value.contains("status")) {
            return {SessionCondition::Kind::status,
                    Text(value["status"], JsonLineIndex::Child(pointer, "status"), "status")};
        }
        if (value.contains("message")) {
            return {SessionCondition::Kind::message,
                    Text(value["message"], JsonLineIndex::Child(pointer, "message"), "message")};
        }
        if (value.contains("egress")) {
            // The comparison includes the type, so false, 1 and "true" are all refused; there is
            // no way to wait for the page not to show.
            if (value["egress"] != true) {
                Fail(JsonLineIndex::Child(pointer, "egress"), "expected true for \"egress\"");
            }
            return {SessionCondition::Kind::egress, ""};
        }
        // Reached when the single member is none of those above, and takes it to be "timer". A
        // name added to CONDITION_MEMBERS needs its own branch before this line, because reading
        // an absent key of a const JSON object is undefined.
        if (value["timer"] != true) {
            Fail(JsonLineIndex::Child(pointer, "timer"), "expected true for \"timer\"");
        }
        return {SessionCondition::Kind::timer, ""};
    }

    std::string FileName(const Json& value, const std::string& pointer, std::string_view name) const {
        if (!value.is_string()) {
            Fail(pointer, "expected a plain file name for " + Quoted(name));
        }
        const std::string& file = value.get_ref<const std::string&>();
        // Keeps the name to a single path component: both kinds of separator are refused, and ".."
        // anywhere, so "a..b.png" fails too while ".png" passes. JSON can write a zero character
        // as an escape, and that would cut the name short wherever it is used as a C string.
        const bool plain = !file.empty() && file != "." && file.find('/') == std::string::npos &&
                           file.find('\\') == std::string::npos && file.find("..") == std::string::npos &&
                           file.find('\0') == std::string::npos;
        if (!plain) {
            Fail(pointer, "expected a plain file name (no '/' or \"..\") for " + Quoted(name));
        }
        return file;
    }

    SessionStep Step(const Json& value, const std::string& pointer) const {
        if (!value.is_object()) {
            Fail(pointer, "expected an object for each step");
        }
        // Unknown names are reported before missing ones, so {"att": 1} is told that "att" is
        // unexpected, not that "at" is missing.
        CheckMembers(value, pointer, SessionFileReader::STEP_MEMBERS);
        const auto child = [&](std::string_view key) { return JsonLineIndex::Child(pointer, key); };
        const auto has = [&](const char* key) { return value.contains(key); };

        SessionStep step;
        // Copied into the step because the line index exists only while Parse runs.
        step.line = index.LineOf(pointer);

        // When.
        if (has("at") && has("until")) {
            // This test and the next leave exactly one of the two, so every step that is returned
            // has one kind of start.
            Fail(pointer, "expected only one of \"at\" and \"until\" in a step");
        }
        if (!has("at") && !has("until")) {
            Fail(pointer, "expected \"at\" or \"until\" in a step");
        }
        if (has("at")) {
            step.at = InRange(value["at"], child("at"), "at", 0.0F, SessionFileReader::MAX_SESSION_SECONDS);
        }
        if (has("until")) {
            step.until = Condition(value["until"], child("until"));
            // "until" and "timeout" come as a pair: this refuses a wait without a limit, and the
            // test below refuses a limit without a wait.
            if (!has("timeout")) {
                Fail(pointer, "expected \"timeout\" (seconds) with \"until\"");
            }
        }
        if (has("timeout")) {
            if (!has("until")) {
                Fail(child("timeout"), "expected \"until\" with \"timeout\"");
            }
            step.timeout = Positive(value["timeout"], child("timeout"), "timeout",
                                    SessionFileReader::MAX_SESSION_SECONDS);
        }

        // Input.
        if (has("hold")) {
            step.hold = Buttons(value["hold"], child("hold"), "hold");
        }
        if (has("release")) {
            step.release = Buttons(value["release"], child("release"), "release");
            // Relies on "hold" having been read already; with the two blocks swapped `step.hold`
            // would still be empty and no overlap would be found.
            for (const XrButton button : step.release) {
                if (std::find(step.hold.begin(), step.hold.end(), button) != step.hold.end()) {
                    Fail(child("release"), "expected each button in only one of \"hold\" and \"release\"");
                }
            }
        }
        // Shared by "trigger" and "grip": an analog value from 0 to 1, both included. The name
        // arrives from Sides with its side attached, such as "grip.left".
        const auto unit = [this](const Json& v, const std::string& p, const std::string& n) {
            return InRange(v, p, n, 0.0F, 1.0F);
        };
        if (has("trigger")) {
            step.trigger = Sides<float>(value["trigger"], child("trigger"), "trigger", unit);
        }
        if (has("grip")) {
            step.grip = Sides<float>(value["grip"], child("grip"), "grip", unit);
        }
        if (has("stick")) {
            step.stick = Sides<Vec2>(
                value["stick"], child("stick"), "stick",
                [this](const Json& v, const std::string& p, const std::string& n) { return Stick(v, p, n); });
        }
        if (has("inUse")) {
            step.inUse = Sides<bool>(
                value["inUse"], child("inUse"), "inUse",
                [this](const Json& v, const std::string& p, const std::string& n) { return Bool(v, p, n); });
        }
        if (has("head")) {
            step.head = ReadPoseChange(value["head"], child("head"), "head", {"position", "forward"});
        }
        if (has("controllerPose")) {
            const Json& pose = value["controllerPose"];
            const std::string posePointer = child("controllerPose");
            step.controllerPose =
                ReadPoseChange(pose, posePointer, "controllerPose", {"side", "position", "forward"});
            // ReadPoseChange lets "side" through but neither demands nor reads it, so both happen
            // here. The head's call does not list "side", which makes it an unexpected member
            // there.
            if (!pose.contains("side")) {
                Fail(posePointer, "expected \"side\" (\"left\" or \"right\") in \"controllerPose\"");
            }
            step.controllerPoseSide = Side(pose["side"], JsonLineIndex::Child(posePointer, "side"), "side");
        }
        if (has("aim") && has("tip")) {
            // Reported at "tip" even when "aim" is the later of the two in the text.
            Fail(child("tip"), "expected only one of \"aim\" and \"tip\" in a step");
        }
        if (has("aim")) {
            step.aim = Point(value["aim"], child("aim"), "aim");
        }
        if (has("tip")) {
            step.tip = Point(value["tip"], child("tip"), "tip");
        }
        if (has("controller")) {
            // "controller" only says which side aims or touches, so it needs one of those two
            // beside it.
            if (!has("aim") && !has("tip")) {
                Fail(child("controller"), "expected \"aim\" or \"tip\" with \"controller\"");
            }
            step.controller = Side(value["controller"], child("controller"), "controller");
        }
        if (has("for")) {
            // A duration needs an input to last; "release", "inUse" and the poses do not count as
            // one.
            if (!has("hold") && !has("trigger") && !has("grip") && !has("stick")) {
                Fail(child("for"), "expected \"hold\", \"trigger\", \"grip\" or \"stick\" with \"for\"");
            }
            step.forSeconds =
                Positive(value["for"], child("for"), "for", SessionFileReader::MAX_HOLD_SECONDS);
        }

        // Other actions.
        if (has("ui")) {
            step.ui = Text(value["ui"], child("ui"), "ui");
        }
        if (has("value")) {
            if (!has("ui")) {
                Fail(child("value"), "expected \"ui\" with \"value\"");
            }
            const Json& control = value["value"];
            const std::optional<float> number = ToFloat(control);
            // `number` is empty for a boolean and for a number too large for a float; the test
            // below lets the boolean through and refuses the other.
            const bool bounded =
                number.has_value() && std::abs(*number) <= SessionFileReader::MAX_CONTROL_VALUE;
            if (!control.is_boolean() && !bounded) {
                std::ostringstream what;
                // A stream writes a float with six significant digits, so 1000000 would appear as
                // 1e+06; as a whole number it is written out in full.
                const auto most = static_cast<long long>(SessionFileReader::MAX_CONTROL_VALUE);
                what << "expected a number from " << -most << " to " << most
                     << ", true or false for \"value\"";
                Fail(child("value"), what.str());
            }
            // `number` served only for the bounds. The JSON value itself is assigned, so true is
            // not turned into 1 here.
            step.value = control;
        }
        if (has("screenshot")) {
            step.screenshot = FileName(value["screenshot"], child("screenshot"), "screenshot");
        }
        if (has("caption")) {
            // Does not go through Text, because an empty caption is allowed.
            if (!value["caption"].is_string()) {
                Fail(child("caption"), "expected a string for \"caption\"");
            }
            step.caption = value["caption"].get<std::string>();
        }
        // Checked for its type and then dropped; nothing of it reaches the step.
        if (has("comment") && !value["comment"].is_string()) {
            Fail(child("comment"), "expected a string for \"comment\"");
        }
        return step;
    }

    SessionFile Session(const Json& root) const {
        if (!root.is_object()) {
            Fail("", "expected an object with \"steps\" at the top level");
        }
        // The empty pointer is the root, so an unknown "foo" is looked up as "/foo".
        CheckMembers(root, "", SessionFileReader::SESSION_MEMBERS);
        SessionFile session;
        session.sourceName = source;
        // A member left out keeps the default from SessionFile, here 72 frames per second. The
        // members are checked in the order of this code, so a bad setting is reported before a bad
        // step even if the step stands higher in the text.
        if (root.contains("frameRate")) {
            session.frameRate = InRange(root["frameRate"], "/frameRate", "frameRate",
                                        SessionFileReader::MIN_FRAME_RATE, SessionFileReader::MAX_FRAME_RATE);
        }
        if (root.contains("dataDir")) {
            session.dataDir = Text(root["dataDir"], "/dataDir", "dataDir");
            session.dataDirLine = index.LineOf("/dataDir");
        }
        if (root.contains("trackingOrigin")) {
            const Json& origin = root["trackingOrigin"];
            if (!origin.is_object()) {
                Fail("/trackingOrigin",
                     "expected an object with \"position\" and \"yaw\" for \"trackingOrigin\"");
            }
            // Both members are optional: {} passes and changes nothing.
            CheckMembers(origin, "/trackingOrigin", {"position", "yaw"});
            if (origin.contains("position")) {
                session.trackingOrigin.position =
                    Point(origin["position"], "/trackingOrigin/position", "position");
            }
            if (origin.contains("yaw")) {
                session.trackingOrigin.yaw = InRange(origin["yaw"], "/trackingOrigin/yaw", "yaw",
                                                     -SessionFileReader::MAX_YAW, SessionFileReader::MAX_YAW);
            }
        }
        if (root.contains("settings")) {
            session.settings = Settings(root["settings"]);
        }
        if (root.contains("comment") && !root["comment"].is_string()) {
            Fail("/comment", "expected a string for \"comment\"");
        }
        if (!root.contains("steps") || !root["steps"].is_array()) {
            // A missing "steps" is reported at the root, one of the wrong type at its own line. An
            // empty array is accepted.
            Fail(root.contains("steps") ? "/steps" : "", "expected an array of steps for \"steps\"");
        }
        const Json& steps = root["steps"];
        for (std::size_t i = 0; i < steps.size(); ++i) {
            session.steps.push_back(Step(steps[i], JsonLineIndex::Child("/steps", i)));
        }
        return session;
    }

    std::vector<SessionFile::Setting> Settings(const Json& settings) const {
        if (!settings.is_object()) {
            Fail("/settings", "expected an object of \"Class.field\": value for \"settings\"");
        }
        std::vector<SessionFile::Setting> list;
        for (const auto& [name, value] : settings.items()) {
            // Child escapes '/' and '~' in the name; a pointer joined by hand would miss such a
            // member in the index.
            const std::string pointer = JsonLineIndex::Child("/settings", name);
            const std::size_t dot = name.find('.');
            // Asks for exactly one dot with text on both sides: "Door.speed" passes, while
            // ".speed", "Door.", "Door" and "a.b.c" fail. The npos test has to come before `dot +
            // 1`, which would wrap to 0.
            if (dot == 0 || dot == std::string::npos || dot + 1 == name.size() ||
                name.find('.', dot + 1) != std::string::npos) {
                Fail(pointer,
                     "expected a \"Class.field\" name instead of " + Quoted(name) + " in \"settings\"");
            }
            list.push_back({name, value, index.LineOf(pointer)});
        }
        std::sort(list.begin(), list.end(), [this](const auto& a, const auto& b) {
            return index.OffsetOf(JsonLineIndex::Child("/settings", a.name)) <
                   index.OffsetOf(JsonLineIndex::Child("/settings", b.name));
        });
        return list;
    }

private:
    // References, not copies: the name and the index must outlive the reader, as they do in Parse.
    const std::string& source;
    const JsonLineIndex& index;
};

/// Finds where the parser gives up, whatever kind of error it reports there.
class ErrorLocator : public nlohmann::json_sax<Json> {
public:
    std::optional<std::size_t> byte;  ///< The parser's position: the last character read, from 1.
    std::string what;                 ///< The parser's explanation, without its exception name and position.

    // Returning true tells the parser to go on, so these handlers discard the values and let it
    // run to the end of the text or to its first error.
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*size*/) override { return true; }
    bool key(string_t& /*value*/) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t /*size*/) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error) override {
        byte = position;
        what = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax
        // error ..."
        if (const std::size_t name = what.find("] "); what.starts_with("[") && name != std::string::npos) {
            // Has to come first, since the test for "parse error" looks at the start of what is
            // left. Other kinds lack that second prefix: for 1e400 the rest begins with "number
            // overflow" and is kept whole.
            what.erase(0, name + 2);
        }
        if (what.starts_with("parse error")) {
            if (const std::size_t colon = what.find(": "); colon != std::string::npos) {
                what.erase(0, colon + 2);
            }
        }
        // Stops the parser, so the first error is the one that is kept.
        return false;
    }
};

/// The line of the first bracket that opens more than `maxDepth` levels; none if the text stays within.
/// `text` is valid JSON. Counted before anything that recurses or indexes reads it.
std::optional<int> LineTooDeep(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    int line = 1;
    // Brackets inside a string are text, not nesting: ["[["] is one level deep.
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (inString) {
            if (c == '\\') {
                ++i;  // a JSON string holds no raw newline, so the escaped character is not one
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Exactly `maxDepth` levels are allowed: with a limit of 2, the third bracket of
            // [[[1]]] is the one reported.
            if (++depth > maxDepth) {
                return line;
            }
        } else if (c == '}' || c == ']') {
            // Cannot drop below zero, because in valid JSON each closing bracket has an opening
            // one before it.
            --depth;
        }
    }
    return std::nullopt;
}

int LineAtByte(std::string_view text, std::size_t byte) {
    // `byte` counts from 1 and names the last character read; a newline read last ends its own line.
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace

SessionFile SessionFileReader::Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SessionFileError(path.string() + ": cannot be opened");
    }
    // With an error code the call does not throw. If the size cannot be told, reading goes on, as
    // Parse applies the same limit to the text it gets.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Tested before the text is loaded, so an oversized file is not read into memory first.
    if (!error && size > MAX_FILE_BYTES) {
        throw SessionFileError(path.string() + ": " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(MAX_FILE_BYTES) + " a session file may be");
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw SessionFileError(path.string() + ": cannot be read");
    }
    return Parse(text, path.string());
}

SessionFile SessionFileReader::Parse(std::string_view text, const std::string& sourceName) {
    // Repeated from Read for callers that pass a text directly, and for a file whose size was
    // unknown or has grown since.
    if (text.size() > MAX_FILE_BYTES) {
        throw SessionFileError(sourceName + ": " + std::to_string(text.size()) + " bytes, more than the " +
                               std::to_string(MAX_FILE_BYTES) + " a session file may be");
    }
    ErrorLocator locator;
    // A separate pass because it yields a position and an explanation for any error and builds no
    // tree, so the nesting can be measured on text known to be valid.
    if (!Json::sax_parse(text, &locator) || locator.byte.has_value()) {
        throw SessionFileError(sourceName + ":" + std::to_string(LineAtByte(text, locator.byte.value_or(0))) +
                               ": " + (locator.what.empty() ? "expected a JSON object" : locator.what));
    }
    // Must stay ahead of the line index, whose scan uses one level of call stack per level of
    // nesting.
    if (const std::optional<int> line = LineTooDeep(text, MAX_DEPTH)) {
        throw SessionFileError(sourceName + ":" + std::to_string(*line) + ": nested deeper than " +
                               std::to_string(MAX_DEPTH) + " levels");
    }
    // Reads the same text a second time, now to build the tree; its syntax has already been
    // accepted above.
    const Json root = Json::parse(text);
    const JsonLineIndex lineIndex(text);
    const SchemaReader reader(sourceName, lineIndex);
    // The tree keeps a single value per key, so a repeated member shows only in the index.
    // Checking it before the schema means no value is used that silently replaced another.
    if (!lineIndex.GetDuplicates().empty()) {
        const JsonLineIndex::Duplicate& duplicate = lineIndex.GetDuplicates().front();
        reader.Fail(duplicate.pointer, "expected " + Quoted(duplicate.key) + " only once in its object");
    }
    return reader.Session(root);
}

}  // namespace platform
