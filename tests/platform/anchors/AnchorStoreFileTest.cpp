/*
 * Checks the text form of the anchor store: written anchors parse back equal, and malformed text
 * is refused with a JsonError that names the file and the member at fault. The refusal test runs a
 * table of texts through Parse and compares the whole message, so a change of wording in the
 * parser or in the JSON layer below it shows up here. A helper builds a store with a single anchor
 * from raw JSON fragments, so a row can spoil one value and keep the rest valid.
 */
#include "platform/anchors/AnchorStoreFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/storage/Json.h"

namespace platform {
namespace {

const std::string UUID = "0123abcd-4567-89ef-0123-456789abcdef";

// Both arguments are pasted in as raw JSON, which lets a row pass null, an overflowing number or a
// repeated member.
std::string Store(const std::string& position, const std::string& rotation) {
    return R"({"anchors":[{"uuid":")" + UUID + R"(","position":)" + position + R"(,"rotation":)" + rotation +
           "}]}";
}

TEST(AnchorStoreFile, WritesAndReadsBackTheSameAnchors) {
    // The comparison is exact, so the text must carry floats without loss, 1e-30 included.
    const std::vector<StoredAnchor> anchors{
        {Uuid::Parse(UUID).value(), {{0.1F, -2.5F, 1e-30F}, {0.0F, 0.38268343F, 0.0F, 0.92387953F}}},
        {Uuid::Generate(), {{3.0F, 0.0F, 4.0F}, Quat::Identity()}}};
    EXPECT_EQ(AnchorStoreFile::Parse(AnchorStoreFile::Write(anchors), "anchors.json"), anchors);
    EXPECT_TRUE(AnchorStoreFile::Parse(R"({"anchors":[]})", "anchors.json").empty());
}

TEST(AnchorStoreFile, RefusesMalformedValuesNamingTheFileAndMember) {
    const std::string pos = R"({"x":1,"y":0,"z":2})";
    const std::string rot = R"({"x":0,"y":0,"z":0,"w":1})";
    std::string tooMany = R"({"anchors":[)";
    // The <= makes one entry more than the limit, 4097. The entries are bare zeros and not
    // anchors, so the expected message appears only if the count is checked before the entries.
    for (std::size_t i = 0; i <= AnchorStoreFile::MAX_ANCHORS; ++i) {
        tooMany += std::string(i == 0 ? "" : ",") + "0";
    }
    tooMany += "]}";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {Store(pos, R"({"x":0,"y":0,"z":0,"w":0})"),
         "/d/anchors.json.anchors[0].rotation: expected a rotation (a quaternion that is not zero)"},
        {Store(R"({"x":1,"y":null,"z":2})", rot),
         "/d/anchors.json.anchors[0].position.y: expected a finite number"},
        {Store(R"({"x":1,"y":1e39,"z":2})", rot),
         "/d/anchors.json: number overflow parsing '1e39' (in anchors[0].position.y)"},
        {Store(R"({"x":1,"z":2})", rot), "/d/anchors.json.anchors[0].position: missing member \"y\""},
        {Store(R"({"x":1,"y":2,"z":2,"y":3})", rot),
         "/d/anchors.json: anchors[0].position.y: member \"y\" appears more than once"},
        {R"({"anchors":[{"uuid":7,"position":{"x":1,"y":0,"z":2},"rotation":{"x":0,"y":0,"z":0,"w":1}}]})",
         "/d/anchors.json.anchors[0].uuid: expected a UUID text"},
        {R"({"anchors":{}})", "/d/anchors.json.anchors: expected an array"},
        {tooMany, "/d/anchors.json.anchors: 4097 entries, more than the 4096 the store may hold"},
    };
    for (const auto& row : cases) {
        try {
            (void)AnchorStoreFile::Parse(row.text, "/d/anchors.json");
            ADD_FAILURE() << "accepted " << row.text.substr(0, 60);
        } catch (const JsonError& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

}  // namespace
}  // namespace platform
