/*
 * Checks that generated UUIDs have the form of random ones and survive the way through text, and
 * that parsing takes both letter cases but no other layout. Parse returns an optional, which is
 * empty for a refused text.
 */
#include "platform/anchors/Uuid.h"

#include <gtest/gtest.h>

#include <regex>

namespace platform {
namespace {

TEST(Uuid, GeneratedUuidsAreRandomLowerCaseAndReadBack) {
    const Uuid first = Uuid::Generate();
    const Uuid second = Uuid::Generate();
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.IsNil());
    EXPECT_TRUE(Uuid().IsNil());

    const std::string text = first.ToString();
    // Version 4, variant 1: the random kind.
    EXPECT_TRUE(std::regex_match(
        text, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << text;
    // Compares an optional with a plain UUID, so a refused text fails here too.
    EXPECT_EQ(Uuid::Parse(text), first);
}

TEST(Uuid, ParsesEitherCaseAndRefusesOtherTexts) {
    const auto lower = Uuid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    // Letter case is lost in parsing: both spellings give equal values, and ToString writes lower
    // case.
    EXPECT_EQ(Uuid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), lower);

    const char* refused[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",     // one digit short
        "0f8fad5b-d9cb-469f-a165-70867728950e0",   // one digit long
        "0f8fad5bd9cb469fa16570867728950e",        // no hyphens
        "0f8fad5b-d9cb-469f-a165-70867728950g",    // not hexadecimal
        "0f8fad5b-d9cb-469fa-165-70867728950e",    // hyphen out of place
        "{0f8fad5b-d9cb-469f-a165-70867728950e}",  // braces
    };
    // Each text breaks one rule of the 8-4-4-4-12 layout, apart from the empty one.
    for (const char* text : refused) {
        EXPECT_FALSE(Uuid::Parse(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace platform
