/*
 * Checks the JSON layer through its two ends, ParseJson and DumpCompact: floats must survive a
 * write and a read bit for bit, text must come out compact, in ASCII and in insertion order, and
 * refused input must end in a JsonError. The float round trip draws its values from FloatSample
 * and compares them as integers through BitCast, because == on floats takes 0.0 and -0.0 for
 * equal. The refusal tests catch nothing but JsonError, so another exception type escaping from
 * the parser fails them as well.
 */
#include "platform/storage/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace platform {
namespace {

using Limits = std::numeric_limits<float>;

/// The same bits as another type of their size (libc++ 13, the browser build's, has no std::bit_cast).
template <typename To, typename From>
To BitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes is defined for trivially copyable types, where reading through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

/// Extremes, every kind of subnormal, and random finite bit patterns of both signs.
std::vector<float> FloatSample() {
    std::vector<float> values{Limits::max(),
                              Limits::min(),
                              Limits::lowest(),
                              -Limits::min(),
                              0.0F,
                              -0.0F,
                              Limits::denorm_min(),
                              -Limits::denorm_min(),
                              std::nextafter(Limits::min(), 0.0F),
                              Limits::epsilon(),
                              1.0F,
                              0.1F,
                              16777217.0F,
                              123456.789F,
                              std::nextafter(1.0F, 2.0F)};
    // The fixed seed repeats the sample from run to run with the same standard library, so a
    // reported mismatch can be reproduced.
    std::mt19937 generator(20240611U);
    std::uniform_int_distribution<std::uint32_t> subnormalBits(1U, 0x007FFFFFU);
    for (int i = 0; i < 2000; ++i) {
        // Exponent bits of zero with a fraction from 1 to 0x007FFFFF make a subnormal; odd rounds
        // set the sign bit, which gives 1000 of each sign.
        values.push_back(BitCast<float>(subnormalBits(generator) | (i % 2 == 0 ? 0U : 0x80000000U)));
    }
    std::uniform_int_distribution<std::uint32_t> anyBits;
    // The size includes the 15 chosen values and the 2000 subnormals, so the list ends at exactly
    // 200000. Infinities and NaNs are drawn again, since JSON has no number for them.
    while (values.size() < 200000) {
        const float value = BitCast<float>(anyBits(generator));
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    return values;
}

TEST(Json, EveryFiniteFloatReadsBackToTheSameBits) {
    const std::vector<float> sample = FloatSample();
    Json array = Json::array();
    for (const float value : sample) {
        array.push_back(value);
    }
    const Json back = ParseJson(DumpCompact(array));
    ASSERT_EQ(back.size(), sample.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const auto written = BitCast<std::uint32_t>(sample[i]);
        const auto read = BitCast<std::uint32_t>(back[i].get<float>());
        // The counter rises on each mismatch, but just the first five are printed, so a broken
        // writer does not flood the log.
        if (written != read && ++mismatches <= 5) {
            ADD_FAILURE() << "float " << std::hexfloat << sample[i] << " came back as "
                          << back[i].get<float>() << " from " << back[i].dump();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Json, FloatsUseTheirShortestRoundTripText) {
    // Shortest means the fewest digits that still read back to the same float: the smallest
    // subnormal is about 1.4e-45, yet 1e-45 is enough because no other float is nearer. 16777218
    // needs all its eight digits, since 1.677722e+07 would be the next float, 16777220.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1F, "0.1"},
        {1.0F, "1.0"},
        {-0.0F, "-0.0"},
        {1.5e-3F, "0.0015"},
        {Limits::max(), "3.4028235e+38"},
        {Limits::denorm_min(), "1e-45"},
        // Large values switch to exponent form.
        {16777218.0F, "1.6777218e+07"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(DumpCompact(Json(each.value)), each.text);
    }
}

TEST(Json, WritesCompactAsciiWithMembersInInsertionOrder) {
    Json value = Json::object();
    value["zeta"] = 1.25F;
    value["alpha"] = Json::array();
    value["mid"]["y"] = 2.0F;
    // The bytes c3 a9 are the UTF-8 form of U+00E9, which has to be escaped for the output to stay
    // ASCII.
    value["mid"]["x"] = "caf\xc3\xa9";
    EXPECT_EQ(DumpCompact(value), R"({"zeta":1.25,"alpha":[],"mid":{"y":2.0,"x":"caf\u00e9"}})");

    // Parsed text keeps its order too: a sorted map would put "a" first.
    const Json back = ParseJson(R"({ "b" : 1 , "a" : 2.5 })");
    EXPECT_EQ(back.begin().key(), "b");
    EXPECT_EQ(DumpCompact(back), R"({"b":1,"a":2.5})");
}

TEST(Json, RefusesTextThatIsNotJsonNamingWhereItFailed) {
    const std::string cases[] = {"{\n  \"a\": tru\n}", "{\n  \"a\": 1,\n}", "{\n  \"a\": 1\n"};
    for (const auto& text : cases) {
        try {
            (void)ParseJson(text, "/data/environment0.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonError& error) {
            const std::string message = error.what();
            // rfind from position 0 can match at the very start alone, so this is a prefix test;
            // the line number after it is left open.
            EXPECT_EQ(message.rfind("/data/environment0.json: parse error at line ", 0), 0U) << message;
            EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
        }
    }
}

// What the library would let through, or throw as its own exception, is refused with the member's path.
TEST(Json, RefusesOverflowDuplicatesAndDeepNestingNamingTheMember) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"a":[{"y":1.1e380}]})", "f.json: number overflow parsing '1.1e380' (in a[0].y)"},
        {R"({"a":{"x":1,"x":2}})", "f.json: a.x: member \"x\" appears more than once"},
        {std::string(5, '[') + std::string(5, ']'), "f.json: [0][0][0][0]: nested deeper than 4 levels"},
        // Half a gigabyte of memory if it were built; refused at the limit instead.
        {std::string(1000000, '['), "f.json: [0][0][0][0]: nested deeper than 4 levels"},
    };
    // With a limit of 4 the fifth bracket is refused. Four arrays are open by then, hence the four
    // [0] steps in the expected path.
    for (const auto& row : cases) {
        try {
            (void)ParseJson(row.text, "f.json", 4);
            // Cut short because one row is a million characters long.
            ADD_FAILURE() << "accepted " << row.text.substr(0, 40);
        } catch (const JsonError& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
    // Names are compared within one object, so "x" in two siblings is no duplicate, and two levels
    // stay below the limit.
    EXPECT_NO_THROW((void)ParseJson(R"({"a":{"x":1},"b":{"x":2}})", "f.json", 4));
}

TEST(Json, RefusesToWriteInvalidUtf8) {
    EXPECT_THROW((void)DumpCompact(Json("bad \xff byte")), JsonError);
}

}  // namespace
}  // namespace platform
