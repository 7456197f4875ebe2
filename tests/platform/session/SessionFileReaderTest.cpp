/*
 * Checks that session text is turned into typed steps, or refused with a message that names the
 * source, the line and what was expected. One long session covers the accepted forms, and two
 * tables feed faulty texts through ErrorOf: the first varies a single step, the second the whole
 * file. Parse works on text in memory under a name given by the caller, while Read takes a path
 * and uses that as the name. Messages are compared from their start, so their wording and the line
 * numbers are part of what is fixed here.
 */
#include "platform/session/SessionFileReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

using ::testing::StartsWith;

// Parses under a fixed name, so expected messages can start with "session.json:". Only
// SessionFileError is caught; an exception of another type escapes and fails the test.
std::string ErrorOf(const std::string& text) {
    try {
        (void)SessionFileReader::Parse(text, "session.json");
    } catch (const SessionFileError& error) {
        return error.what();
    }
    // Stands for "no error" in the tables, where a row can expect it like any message; a faulty
    // text that gets through shows up as this word in the failure output.
    return "(accepted)";
}

TEST(SessionFileReader, ReadsEveryPartOfASession) {
    const std::string text = R"({
  "frameRate": 60,
  "dataDir": "/tmp/roomevac-e2e",
  "trackingOrigin": { "position": [0.4, 0, -0.2], "yaw": 30 },
  "settings": { "Rewindable.saveInterval": 0.25, "GameManager.useZeroAsFloorHeight": true },
  "steps": [
    { "at": 0.5, "tip": [0.3, 0.0, 0.6], "controller": "left" },
    { "at": 1.2, "hold": ["A", "menu"], "for": 0.05 },
    { "at": 2.6, "trigger": { "left": 0.0, "right": 0.8 }, "grip": { "right": 0.7 }, "for": 0.05 },
    { "at": 3.5, "stick": { "left": [0.6, -1] }, "release": ["rightStickClick"] },
    { "at": 4.0, "head": { "position": [0, 1.6, 0], "forward": [0, 0, 1] }, "inUse": { "left": false } },
    { "at": 4.2, "controllerPose": { "side": "right", "forward": [1, 0, 0] }, "aim": [1.0, 0.0, 2.0] },
    { "at": 4.5, "ui": "fileNameDropdown", "value": 2 },
    { "at": 5.0, "screenshot": "run.png", "comment": "after the run" },
    { "until": "allArrived", "timeout": 30 },
    { "until": { "status": "Character creation mode" }, "timeout": 5 },
    { "until": { "timer": true }, "timeout": 1 },
    { "until": { "message": "Saved" }, "timeout": 2.5 },
    { "until": { "egress": true }, "timeout": 6 }
  ]
})";
    const SessionFile session = SessionFileReader::Parse(text, "flow.json");
    EXPECT_EQ(session.sourceName, "flow.json");
    EXPECT_EQ(session.frameRate, 60.0F);
    EXPECT_EQ(session.dataDir, "/tmp/roomevac-e2e");
    EXPECT_EQ(session.trackingOrigin.position, Vec3(0.4F, 0.0F, -0.2F));
    EXPECT_EQ(session.trackingOrigin.yaw, 30.0F);
    // An ASSERT, not an EXPECT, because the lines below index into the list and must not run if it
    // is shorter.
    ASSERT_EQ(session.settings.size(), 2U);
    // Sorted by name, "GameManager.useZeroAsFloorHeight" would come first, so this tells file
    // order from alphabetical order.
    EXPECT_EQ(session.settings[0].name, "Rewindable.saveInterval");  // file order
    EXPECT_EQ(session.settings[0].value, 0.25);
    // Values keep the type they were written with: a number in the first setting, a boolean here.
    EXPECT_EQ(session.settings[1].value, true);
    EXPECT_EQ(session.settings[1].line, 5);

    const std::vector<SessionStep>& steps = session.steps;
    ASSERT_EQ(steps.size(), 13U);
    EXPECT_EQ(steps[0].line, 7);
    EXPECT_EQ(steps[0].at, 0.5F);
    // A step's members are optional values, filled only when the file names them. Comparing an
    // empty optional with a plain value gives false, so a member that was not read fails here as
    // well.
    EXPECT_EQ(steps[0].tip, Vec3(0.3F, 0.0F, 0.6F));
    EXPECT_EQ(steps[0].controller, XrSide::left);
    // Button names in the file map to the device-neutral enum: "A" becomes `one` and "menu"
    // becomes `start`, in the order written.
    EXPECT_EQ(steps[1].hold, (std::vector<XrButton>{XrButton::one, XrButton::start}));
    EXPECT_EQ(steps[1].forSeconds, 0.05F);
    // A written 0.0 is a real value that lets the trigger go, and must stay distinct from a side
    // left out, as with the left grip two lines on.
    EXPECT_EQ(steps[2].trigger.left, 0.0F);
    EXPECT_EQ(steps[2].trigger.right, 0.8F);
    EXPECT_FALSE(steps[2].grip.left.has_value());
    EXPECT_EQ(steps[2].grip.right, 0.7F);
    // The -1 lies right on the edge of the allowed range from -1 to 1, which includes both ends.
    EXPECT_EQ(steps[3].stick.left, Vec2(0.6F, -1.0F));
    EXPECT_EQ(steps[3].release, std::vector<XrButton>{XrButton::rightStickClick});
    // Without "for" there is no duration at all, rather than one of zero.
    EXPECT_FALSE(steps[3].forSeconds.has_value());
    ASSERT_TRUE(steps[4].head.has_value());
    EXPECT_EQ(steps[4].head->position, Vec3(0.0F, 1.6F, 0.0F));
    EXPECT_EQ(steps[4].head->forward, Vec3(0.0F, 0.0F, 1.0F));
    // The value is `false` and present; the right side on the next line is absent, and a plain
    // truth test on the optional would not show that difference.
    EXPECT_EQ(steps[4].inUse.left, false);
    EXPECT_FALSE(steps[4].inUse.right.has_value());
    // The side is stored beside the pose and not in it. The pose may give only a forward
    // direction, so its position stays empty.
    EXPECT_EQ(steps[5].controllerPoseSide, XrSide::right);
    ASSERT_TRUE(steps[5].controllerPose.has_value());
    EXPECT_FALSE(steps[5].controllerPose->position.has_value());
    EXPECT_EQ(steps[5].aim, Vec3(1.0F, 0.0F, 2.0F));
    EXPECT_EQ(steps[6].ui, "fileNameDropdown");
    // Kept as raw JSON, since the same member can hold a number or a boolean, depending on the
    // control it is meant for.
    EXPECT_EQ(steps[6].value, nlohmann::json(2));
    // This step also carries a "comment", which is accepted without being checked here.
    EXPECT_EQ(steps[7].screenshot, "run.png");
    // Conditions compare by kind and text together. The text is empty for the kinds that wait for
    // a plain fact, and holds the awaited string for `status` and `message`.
    EXPECT_EQ(steps[8].until, (SessionCondition{SessionCondition::Kind::allArrived, ""}));
    EXPECT_EQ(steps[8].timeout, 30.0F);
    EXPECT_EQ(steps[9].until, (SessionCondition{SessionCondition::Kind::status, "Character creation mode"}));
    EXPECT_EQ(steps[10].until, (SessionCondition{SessionCondition::Kind::timer, ""}));
    EXPECT_EQ(steps[11].until, (SessionCondition{SessionCondition::Kind::message, "Saved"}));
    EXPECT_EQ(steps[11].line, 18);
    EXPECT_EQ(steps[12].until, (SessionCondition{SessionCondition::Kind::egress, ""}));
}

TEST(SessionFileReader, LeavesOutPartsAtTheirDefaults) {
    // "steps" is the one member that has to be there, though it may be empty; a file without it is
    // refused in the table of bad files.
    const SessionFile session = SessionFileReader::Parse(R"({ "steps": [] })", "s.json");
    EXPECT_EQ(session.frameRate, 72.0F);
    // A missing directory stays an empty optional, so a caller can tell it from any path that was
    // written.
    EXPECT_FALSE(session.dataDir.has_value());
    EXPECT_EQ(session.trackingOrigin.position, Vec3());
    EXPECT_EQ(session.trackingOrigin.yaw, 0.0F);
    EXPECT_TRUE(session.settings.empty());
    EXPECT_TRUE(session.steps.empty());
}

TEST(SessionFileReader, RefusesABadStepWithItsLineAndWhatWasExpected) {
    // A row holds one faulty step and the beginning of its message. Some rows stop early, for
    // instance in the middle of the list of allowed members, so that the rest of that list can
    // grow without touching them.
    struct Case {
        const char* step;      // placed on line 4 of a file
        const char* expected;  // start of the message
    };
    // The rows tell close cases apart. For "at", 1e300 is valid JSON but doesn't fit a float, so
    // it is "not a number", whereas 1e30 fits and fails the range of 0 to 86400. Zero is allowed
    // for "at" but not for "timeout" or "for". Other rows break rules between members: "timeout"
    // needs "until", "for" needs an input to hold, and a button can't be both held and released.
    const Case cases[] = {
        {R"({ "at": "soon" })", R"(session.json:4: expected a number for "at")"},
        {R"({ "at": -1 })", R"(session.json:4: expected a number from 0 to 86400 for "at")"},
        {R"({ "at": 1e300 })", R"(session.json:4: expected a number for "at")"},  // beyond a float
        // A session that would play for ever.
        {R"({ "at": 1e30 })", R"(session.json:4: expected a number from 0 to 86400 for "at")"},
        {R"(5)", R"(session.json:4: expected an object for each step)"},
        {R"({ "hold": ["A"] })", R"(session.json:4: expected "at" or "until" in a step)"},
        {R"({ "at": 1, "until": "allArrived", "timeout": 5 })",
         R"(session.json:4: expected only one of "at" and "until" in a step)"},
        {R"({ "at": 1, "hodl": ["A"] })",
         R"(session.json:4: unexpected member "hodl"; expected "at", "until", )"},
        // Waiting.
        {R"({ "until": "allArrived" })", R"(session.json:4: expected "timeout" (seconds) with "until")"},
        {R"({ "until": "everyone", "timeout": 5 })",
         R"(session.json:4: expected "allArrived" or an object with "status", "timer", "egress" or "message" for "until")"},
        {R"({ "until": { "status": "a", "message": "b" }, "timeout": 5 })",
         R"(session.json:4: expected "allArrived" or an object)"},
        {R"({ "until": { "timer": false }, "timeout": 5 })", R"(session.json:4: expected true for "timer")"},
        {R"({ "until": { "egress": 2 }, "timeout": 5 })", R"(session.json:4: expected true for "egress")"},
        {R"({ "until": { "status": 3 }, "timeout": 5 })",
         R"(session.json:4: expected a non-empty string for "status")"},
        {R"({ "until": "allArrived", "timeout": 0 })",
         R"(session.json:4: expected a number > 0 and <= 86400 for "timeout")"},
        {R"({ "until": "allArrived", "timeout": 1e30 })",
         R"(session.json:4: expected a number > 0 and <= 86400 for "timeout")"},
        {R"({ "at": 1, "timeout": 5 })", R"(session.json:4: expected "until" with "timeout")"},
        // Buttons and axes.
        {R"({ "at": 1, "hold": "A" })", R"(session.json:4: expected an array of button names for "hold")"},
        {R"({ "at": 1, "hold": ["Z"] })",
         R"(session.json:4: expected a button name ("A", "B", "X", "Y", "menu", "leftStickClick" or "rightStickClick") in "hold")"},
        {R"({ "at": 1, "hold": ["A"], "release": ["A"] })",
         R"(session.json:4: expected each button in only one of "hold" and "release")"},
        {R"({ "at": 1, "trigger": { "right": 1.5 } })",
         R"(session.json:4: expected a number from 0 to 1 for "trigger.right")"},
        {R"({ "at": 1, "grip": {} })",
         R"(session.json:4: expected an object with "left" and/or "right" for "grip")"},
        {R"({ "at": 1, "grip": { "middle": 0.5 } })",
         R"(session.json:4: unexpected member "middle"; expected "left" or "right")"},
        {R"({ "at": 1, "stick": { "left": [0.5] } })",
         R"(session.json:4: expected [x, y] numbers from -1 to 1 for "stick.left")"},
        {R"({ "at": 1, "inUse": { "left": "no" } })",
         R"(session.json:4: expected true or false for "inUse.left")"},
        {R"({ "at": 1, "hold": ["A"], "for": -0.5 })",
         R"(session.json:4: expected a number > 0 and <= 3600 for "for")"},
        {R"({ "at": 1, "hold": ["A"], "for": 1e30 })",
         R"(session.json:4: expected a number > 0 and <= 3600 for "for")"},
        {R"({ "at": 1, "aim": [1, 0, 2], "for": 0.5 })",
         R"(session.json:4: expected "hold", "trigger", "grip" or "stick" with "for")"},
        // Poses and pointing.
        {R"({ "at": 1, "head": { "forward": [0, 0, 0] } })",
         R"(session.json:4: expected a non-zero direction for "forward")"},
        {R"({ "at": 1, "head": { "up": [0, 1, 0] } })",
         R"(session.json:4: expected an object with "position" and/or "forward" for "head")"},
        {R"({ "at": 1, "controllerPose": { "position": [0, 1, 0] } })",
         R"(session.json:4: expected "side" ("left" or "right") in "controllerPose")"},
        {R"({ "at": 1, "controllerPose": { "side": "both", "position": [0, 1, 0] } })",
         R"(session.json:4: expected "left" or "right" for "side")"},
        {R"({ "at": 1, "aim": [1, 0] })",
         R"(session.json:4: expected [x, y, z] numbers from -1000 to 1000 for "aim")"},
        {R"({ "at": 1, "tip": [1, "0", 2] })",
         R"(session.json:4: expected [x, y, z] numbers from -1000 to 1000 for "tip")"},
        {R"({ "at": 1, "tip": [1, 0, 3e30] })",
         R"(session.json:4: expected [x, y, z] numbers from -1000 to 1000 for "tip")"},
        {R"({ "at": 1, "aim": [1, 0, 2], "tip": [0, 0, 0] })",
         R"(session.json:4: expected only one of "aim" and "tip" in a step)"},
        {R"({ "at": 1, "controller": "left" })",
         R"(session.json:4: expected "aim" or "tip" with "controller")"},
        {R"({ "at": 1, "tip": [0, 0, 0], "controller": "up" })",
         R"(session.json:4: expected "left" or "right" for "controller")"},
        // Menu and screenshots.
        {R"({ "at": 1, "value": 0.5 })", R"(session.json:4: expected "ui" with "value")"},
        {R"({ "at": 1, "ui": "traceLengthSlider", "value": "half" })",
         R"(session.json:4: expected a number from -1000000 to 1000000, true or false for "value")"},
        {R"({ "at": 1, "ui": "" })", R"(session.json:4: expected a non-empty string for "ui")"},
        {R"({ "at": 1, "screenshot": "../run.png" })",
         R"(session.json:4: expected a plain file name (no '/' or "..") for "screenshot")"},
        {R"({ "at": 1, "screenshot": "shots/run.png" })",
         R"(session.json:4: expected a plain file name (no '/' or "..") for "screenshot")"},
        {R"({ "at": 1, "screenshot": "/tmp/run.png" })",
         R"(session.json:4: expected a plain file name (no '/' or "..") for "screenshot")"},
        {R"({ "at": 1, "caption": 3 })", R"(session.json:4: expected a string for "caption")"},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string("{\n  \"steps\": [\n    { \"at\": 0 },\n    ") + c.step + "\n  ]\n}\n";
        // The step is printed on failure, as the loop alone would not tell which row went wrong.
        EXPECT_THAT(ErrorOf(text), StartsWith(c.expected)) << c.step;
    }
}

TEST(SessionFileReader, RefusesABadFileWithItsLineAndWhatWasExpected) {
    // Unlike the table above, a row here is a complete file, because the fault may lie in the JSON
    // itself or at the top level.
    struct Case {
        const char* text;
        const char* expected;  // start of the message
    };
    const Case cases[] = {
        // Not JSON: the parser's position turned into a line.
        {"", "session.json:1: syntax error while parsing value - unexpected end of input; expected"},
        {"{\n  \"steps\": [\n    { \"at\": 1 }\n    { \"at\": 2 }\n  ]\n}",
         "session.json:4: syntax error while parsing array - unexpected '{'; expected ']'"},
        {"{\n  \"steps\": [\n    { \"at\": 1, }\n  ]\n}",
         "session.json:3: syntax error while parsing object key"},
        {"{\n  \"steps\": [\n    { \"at\": 1e999 }\n  ]\n}",
         "session.json:3: number overflow parsing '1e999'"},
        // Not a session.
        {"[1, 2]", R"(session.json:1: expected an object with "steps" at the top level)"},
        {"{\n  \"frameRate\": 72\n}", R"(session.json:1: expected an array of steps for "steps")"},
        {"{\n  \"steps\": {}\n}", R"(session.json:2: expected an array of steps for "steps")"},
        {"{\n  \"steps\": [],\n  \"step\": []\n}",
         R"(session.json:3: unexpected member "step"; expected "frameRate", )"},
        {"{\n  \"frameRate\": 0,\n  \"steps\": []\n}",
         R"(session.json:2: expected a number from 1 to 1000 for "frameRate")"},
        // A frame rate whose frames never end a second.
        {"{\n  \"frameRate\": 1e-30,\n  \"steps\": []\n}",
         R"(session.json:2: expected a number from 1 to 1000 for "frameRate")"},
        {"{\n  \"trackingOrigin\": { \"yaw\": 1e30 },\n  \"steps\": []\n}",
         R"(session.json:2: expected a number from -360 to 360 for "yaw")"},
        // Nesting is refused before anything recurses over it, at the line of the first bracket too deep.
        {"{\n  \"steps\": [],\n  \"comment\": \n[[[[[[[[[[1]]]]]]]]]]\n}",
         "session.json:4: nested deeper than 8 levels"},
        {"{\"steps\": [], \"comment\": \"[[[[[[[[[[[[\"}", "(accepted)"},
        {"{\n  \"dataDir\": 5,\n  \"steps\": []\n}",
         R"(session.json:2: expected a non-empty string for "dataDir")"},
        {"{\n  \"trackingOrigin\": { \"yaw\": \"north\" },\n  \"steps\": []\n}",
         R"(session.json:2: expected a number for "yaw")"},
        {"{\n  \"settings\": {\n    \"GameManager\": true\n  },\n  \"steps\": []\n}",
         R"(session.json:3: expected a "Class.field" name instead of "GameManager" in "settings")"},
        // Errors inside a step spread over lines name the member's own line.
        {"{\n  \"steps\": [\n    {\n      \"at\": 1,\n      \"trigger\": { \"left\": 2 }\n    }\n  ]\n}",
         R"(session.json:5: expected a number from 0 to 1 for "trigger.left")"},
        {"{\n  \"steps\": [\n    { \"at\": 1,\n      \"at\": 2 }\n  ]\n}",
         R"(session.json:4: expected "at" only once in its object)"},
    };
    for (const Case& c : cases) {
        // Prints the whole text on failure, so the reported line can be counted off in it.
        EXPECT_THAT(ErrorOf(c.text), StartsWith(c.expected)) << c.text;
    }
}

TEST(SessionFileReader, ReadsAFileAndNamesItInErrors) {
    // A directory of its own below the test framework's temporary one, so the removal at the end
    // touches nothing else.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "session_file_reader_test";
    // Succeeds as well when the directory is still there from a run that stopped at the ASSERT
    // below; the two files are then overwritten.
    std::filesystem::create_directories(dir);
    const std::filesystem::path good = dir / "good.json";
    const std::filesystem::path bad = dir / "bad.json";
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before Read opens it.
    std::ofstream(good) << R"({ "steps": [ { "at": 1, "hold": ["B"] } ] })";
    std::ofstream(bad) << "{\n  \"steps\": [\n    { \"at\": true }\n  ]\n}\n";

    const SessionFile session = SessionFileReader::Read(good);
    // Read uses the path as it was passed for the source name, which is also how the messages
    // below begin.
    EXPECT_EQ(session.sourceName, good.string());
    ASSERT_EQ(session.steps.size(), 1U);
    EXPECT_EQ(session.steps[0].hold, std::vector<XrButton>{XrButton::two});

    // ErrorOf can't serve here, since it parses text under a fixed name; this one goes through the
    // file system and keeps the path in the message.
    const auto errorOf = [](const std::filesystem::path& path) -> std::string {
        try {
            (void)SessionFileReader::Read(path);
        } catch (const SessionFileError& error) {
            return error.what();
        }
        return "(accepted)";
    };
    // The boolean is on the third line of the file written above, and `true` is not taken as the
    // number 1.
    EXPECT_EQ(errorOf(bad), bad.string() + ":3: expected a number for \"at\"");
    // No line number follows the name, because the failure comes before there is any text to count
    // lines in.
    EXPECT_EQ(errorOf(dir / "missing.json"), (dir / "missing.json").string() + ": cannot be opened");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
