/*
 * Pins the text form of SaveData and its reading back. Small builders make the records for Sample,
 * which has one entry of each kind and from which several tests start. One table compares the
 * complete compact JSON; another changes one thing in a valid record at a time and expects a
 * JsonError whose whole message names the file and the place. The remaining tests cover extreme
 * floats, the UUID text, unknown members, the floor height and the optional members.
 */
#include "persistence/SaveData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "platform/anchors/Uuid.h"
#include "platform/storage/Json.h"

namespace roomevac {
namespace {

// value() throws if the text does not parse, so this holds a UUID or the program does not get to
// its tests.
const platform::Uuid SAMPLE_UUID = platform::Uuid::Parse("0123abcd-4567-89ef-0123-456789abcdef").value();

// Fills the record by hand, so the tests here need no scene node for it.
ObstacleData Obstacle(const platform::Vec3& pos, const platform::Quat& rot, const platform::Vec3& scale) {
    ObstacleData data;
    data.localPos = pos;
    data.localRot = rot;
    data.localScale = scale;
    return data;
}

CharacterData Character(const platform::Vec3& pos, const platform::Quat& rot, const platform::Vec3& scale) {
    CharacterData data;
    data.localPos = pos;
    data.localRot = rot;
    data.localScale = scale;
    return data;
}

ParentData Parent(const platform::Vec3& pos, const platform::Quat& rot) {
    ParentData data;
    data.localPos = pos;
    data.localRot = rot;
    return data;
}

// The quaternion (0, 0.6, 0, 0.8) has length 1, since 0.36 + 0.64 = 1, and its values are short in
// decimal, so the expected text stays readable. Empty braces for a rotation give the identity, w =
// 1.
SaveData Sample() {
    return {{Obstacle({1.0F, 0.0F, 2.0F}, {0.0F, 0.6F, 0.0F, 0.8F}, {2.0F, 1.5F, 0.25F})},
            {Character({-1.0F, 0.0F, 3.0F}, {}, {1.0F, 1.0F, 1.0F})},
            Parent({0.5F, 0.0F, 0.0F}, {}),
            Parent({}, {0.0F, 1.0F, 0.0F, 0.0F}),
            {{4.0F, 0.0F, -2.0F}},
            SAMPLE_UUID};
}

struct TextCase {
    const char* name;
    SaveData data;
    const char* text;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in place
// of its raw bytes.
void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

class SaveDataText : public ::testing::TestWithParam<TextCase> {};

// The whole text pins the member names, their order, the compact form and the UUID text.
TEST_P(SaveDataText, IsOneCompactObjectWithMembersInFieldOrder) {
    EXPECT_EQ(platform::DumpCompact(GetParam().data.ToJson()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SaveDataText,
    ::testing::Values(
        // No obstacles, characters or destinations: empty arrays, both parents and the UUID are still there.
        TextCase{
            "EmptyEnvironment", SaveData({}, {}, ParentData{}, ParentData{}, {}, SAMPLE_UUID),
            R"({"obstacleData":[],"characterData":[],)"
            R"("obstacleParentData":{"localPos":{"x":0.0,"y":0.0,"z":0.0},"localRot":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
            R"("characterParentData":{"localPos":{"x":0.0,"y":0.0,"z":0.0},"localRot":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
            R"("destinations":[],"anchorUUID":"0123abcd-4567-89ef-0123-456789abcdef"})"},
        // One entry of each kind.
        TextCase{
            "OneOfEach", Sample(),
            R"({"obstacleData":[{"localPos":{"x":1.0,"y":0.0,"z":2.0},"localRot":{"x":0.0,"y":0.6,"z":0.0,"w":0.8},)"
            R"("localScale":{"x":2.0,"y":1.5,"z":0.25}}],)"
            R"("characterData":[{"localPos":{"x":-1.0,"y":0.0,"z":3.0},"localRot":{"x":0.0,"y":0.0,"z":0.0,"w":1.0},)"
            R"("localScale":{"x":1.0,"y":1.0,"z":1.0}}],)"
            R"("obstacleParentData":{"localPos":{"x":0.5,"y":0.0,"z":0.0},"localRot":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}},)"
            R"("characterParentData":{"localPos":{"x":0.0,"y":0.0,"z":0.0},"localRot":{"x":0.0,"y":1.0,"z":0.0,"w":0.0}},)"
            R"("destinations":[{"x":4.0,"y":0.0,"z":-2.0}],"anchorUUID":"0123abcd-4567-89ef-0123-456789abcdef"})"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

// The values are the hard ones for a decimal text: the largest float, the smallest normal and
// subnormal ones, fractions without an exact binary form and neighbours of 1. The rotations are
// close to length 1, as with 0.04 + 0.16 + 0.36 + 0.44 = 1 for the first character.
TEST(SaveData, EveryFloatReadsBackToTheValueWritten) {
    constexpr float MAX = std::numeric_limits<float>::max();
    constexpr float MIN_NORMAL = std::numeric_limits<float>::min();
    constexpr float SMALLEST = std::numeric_limits<float>::denorm_min();
    const SaveData written(
        {Obstacle({0.1F, -1e-7F, MAX}, {MIN_NORMAL, -SMALLEST, 0.70710677F, 0.70710677F},
                  {123456.79F, 1.0F / 3.0F, 2e9F})},
        {Character({-0.3F, 1e-30F, 6.02e23F}, {0.2F, 0.4F, 0.6F, 0.663325F}, {1.17F, 1.17F, 1.17F}),
         Character({}, {}, {0.9999999F, 1.0000001F, 1.0F})},
        Parent({3.14159274F, -2.71828175F, 1.41421354F}, {0.0F, -0.38268343F, 0.0F, 0.92387953F}),
        Parent({-MAX, 0.0F, 7.0F}, {0.1F, 0.2F, 0.3F, 0.9273618F}),
        {{0.1F, 0.2F, 0.3F}, {-1e-38F, 5e-39F, 1e38F}}, SAMPLE_UUID);

    const std::string text = platform::DumpCompact(written.ToJson());
    // The second argument is the name that error messages begin with; no file is read here.
    const SaveData read =
        SaveData::FromJson(platform::ParseJson(text, "/environment0.json"), "/environment0.json");

    EXPECT_EQ(read, written);
    // Writing the record again gives the same text, so repeated saves do not drift.
    EXPECT_EQ(platform::DumpCompact(read.ToJson()), text);
}

// Parsed from capitals, the UUID is kept in lower case, so equal UUIDs also compare equal as text.
TEST(SaveData, TakesTheUuidAsLowerCaseText) {
    const SaveData data({}, {}, ParentData{}, ParentData{}, {},
                        platform::Uuid::Parse("ABCDEF01-2345-6789-ABCD-EF0123456789").value());
    EXPECT_EQ(data.anchorUUID, "abcdef01-2345-6789-abcd-ef0123456789");
}

struct MalformedCase {
    const char* name;
    // Spoils a valid record in place.
    std::function<void(platform::Json&)> change;
    const char* message;
};

void PrintTo(const MalformedCase& row, std::ostream* out) {
    *out << row.name;
}

class SaveDataMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Starts from a fresh valid record each time, so the one change is the sole reason for the
// refusal. The whole message is compared, including the path to the member with its array index.
TEST_P(SaveDataMalformed, IsRefusedNamingTheFileAndMember) {
    platform::Json json = Sample().ToJson();
    GetParam().change(json);
    try {
        (void)SaveData::FromJson(json, "/environment0.json");
        // Reached only if nothing was thrown. An exception other than JsonError is not caught here
        // and fails the test.
        FAIL() << "read a malformed record";
    } catch (const platform::JsonError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SaveDataMalformed,
    ::testing::Values(
        MalformedCase{"NotAnObject", [](platform::Json& json) { json = platform::Json::array(); },
                      "/environment0.json: expected an object"},
        MalformedCase{"NoUuid", [](platform::Json& json) { json.erase("anchorUUID"); },
                      "/environment0.json: missing member \"anchorUUID\""},
        MalformedCase{"UuidNotAUuid", [](platform::Json& json) { json["anchorUUID"] = "0123abcd"; },
                      "/environment0.json.anchorUUID: expected a UUID text"},
        MalformedCase{"ObstacleWithoutScale",
                      [](platform::Json& json) { json["obstacleData"][0].erase("localScale"); },
                      "/environment0.json.obstacleData[0]: missing member \"localScale\""},
        MalformedCase{"RotationPartAsText",
                      [](platform::Json& json) { json["characterParentData"]["localRot"]["w"] = "1"; },
                      "/environment0.json.characterParentData.localRot.w: expected a finite number"},
        MalformedCase{"DestinationsNotAnArray", [](platform::Json& json) { json["destinations"] = 3; },
                      "/environment0.json.destinations: expected an array"},
        // NaN is written as null; a pose made of it would place nothing anywhere.
        MalformedCase{"DestinationNull", [](platform::Json& json) { json["destinations"][0]["y"] = nullptr; },
                      "/environment0.json.destinations[0].y: expected a finite number"},
        // The optional members are checked like the others when they are there.
        MalformedCase{"FloorAsText", [](platform::Json& json) { json["floorHeight"] = "low"; },
                      "/environment0.json.floorHeight: expected a number of metres within 10 of the anchor"},
        MalformedCase{"FloorFarAway", [](platform::Json& json) { json["floorHeight"] = 1e6; },
                      "/environment0.json.floorHeight: expected a number of metres within 10 of the anchor"},
        MalformedCase{"FireWithoutZ",
                      [](platform::Json& json) {
                          // The outer braces make an array and the inner ones an object with x and
                          // y, so the entry fires[0] exists and lacks only z.
                          json["fires"] = {{{"x", 1}, {"y", 0}}};
                      },
                      "/environment0.json.fires[0]: missing member \"z\""}),
    [](const ::testing::TestParamInfo<MalformedCase>& row) { return std::string(row.param.name); });

TEST(SaveData, IgnoresMembersItDoesNotKnow) {
    platform::Json json = Sample().ToJson();
    // Unknown members are tried at the top level and inside an entry; the result must equal the
    // plain sample.
    json["comment"] = "written by hand";
    json["obstacleData"][0]["colour"] = "red";
    EXPECT_EQ(SaveData::FromJson(json, "/environment0.json"), Sample());
}

// Where the floor is in the file: the member when there is one, else the destinations' height (each
// was put on the floor), else unknown.
TEST(SaveData, FloorHeightFromTheMemberOrTheDestinations) {
    SaveData data = Sample();
    data.destinations = {{4.0F, -1.2F, -2.0F}};
    // No member is set yet, so the height is the destination's y.
    EXPECT_EQ(data.FloorHeight(), -1.2F);
    data.floorHeight = -0.9F;
    // The member wins over the destination, which still says -1.2.
    EXPECT_EQ(data.FloorHeight(), -0.9F);
    data.floorHeight.reset();
    data.destinations.clear();
    EXPECT_FALSE(data.FloorHeight().has_value());
}

// The floor and the run's scenario are optional members: written when set, read back, and a record
// without them is written as before.
TEST(SaveData, OptionalMembersRoundTripAndAreLeftOutWhenUnset) {
    SaveData data = Sample();
    const std::string before = platform::DumpCompact(data.ToJson());
    EXPECT_EQ(before.find("floorHeight"), std::string::npos);
    EXPECT_EQ(before.find("fires"), std::string::npos);
    data.floorHeight = -1.0F;
    data.fires = {{0.5F, -1.0F, 2.0F}};
    data.arcadeData = {Obstacle({1.0F, 0.0F, 1.0F}, {}, {1.0F, 1.0F, 1.0F})};
    // Reads from the JSON value directly, without text in between.
    EXPECT_EQ(SaveData::FromJson(data.ToJson(), "/environment0.json"), data);
    // The fire at (0.5, -1, 2) becomes (0.5, 2): x and z are kept and the height is dropped.
    EXPECT_EQ(data.FloorFires(), (std::vector<platform::Vec2>{{0.5F, 2.0F}}));
}

}  // namespace
}  // namespace roomevac
