/*
 * Binds plain fields to named settings and applies JSON values to them. An accepted value is
 * converted and written straight into the bound field; a refused one throws a SettingError whose
 * text names the setting, what it takes and what it was given. The accepting test covers one value
 * per kind, while the refusals are a table of cases run through a single test body. Both start
 * from the same field defaults, which the refusal test also uses as its reference.
 */
#include "content/SceneSettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace roomevac {
namespace {

enum class Side { none, left, right };

/// One field of each kind, bound under "Test.<kind>".
struct Fields {
    bool flag = false;
    float number = 1.0F;
    int whole = 3;
    platform::Vec3 point{1.0F, 2.0F, 3.0F};
    std::vector<platform::Rgba> colors{{0.1F, 0.2F, 0.3F, 1.0F}};
    Side side = Side::none;

    // The settings write into this object's own fields, so it must stay alive and in place for as
    // long as the returned settings are used.
    SceneSettings Bind() {
        SceneSettings settings;
        settings.AddBool("Test.flag", flag);
        // The lower bound is excluded and the upper one included: 0 is refused, 10 is accepted.
        // The messages write this as (0, 10].
        settings.AddFloat("Test.number", number, SettingRange::AboveUpTo(0, 10));
        settings.AddInt("Test.whole", whole, SettingRange::Any());
        settings.AddVec3("Test.point", point, SettingRange::Between(-5, 5));
        settings.AddColors("Test.colors", colors);
        settings.AddEnum("Test.side", side,
                         {{"none", Side::none}, {"left", Side::left}, {"right", Side::right}});
        return settings;
    }
};

TEST(SceneSettingsTest, AppliesAValueOfEachKind) {
    Fields fields;
    SceneSettings settings = fields.Bind();

    settings.Apply("Test.flag", true);
    settings.Apply("Test.number", 10);  // a whole number is a number too; an included bound
    settings.Apply("Test.whole", -7);
    // Whole and fractional JSON numbers may be mixed within one point.
    settings.Apply("Test.point", nlohmann::json::array({0.5, -1, 4}));
    // The new list replaces the old one, so one default colour becomes two. A colour with three
    // parts gets an alpha of 1.
    settings.Apply("Test.colors", nlohmann::json::parse("[[1, 0, 0], [0, 1, 0, 0.5]]"));
    settings.Apply("Test.side", "right");

    EXPECT_TRUE(fields.flag);
    EXPECT_EQ(fields.number, 10.0F);
    EXPECT_EQ(fields.whole, -7);
    EXPECT_EQ(fields.point, (platform::Vec3{0.5F, -1.0F, 4.0F}));
    EXPECT_EQ(fields.colors,
              (std::vector<platform::Rgba>{{1.0F, 0.0F, 0.0F, 1.0F}, {0.0F, 1.0F, 0.0F, 0.5F}}));
    EXPECT_EQ(fields.side, Side::right);
}

struct RefusedCase {
    const char* name;
    const char* value;  ///< JSON text.
    const char* message;
};

// GoogleTest finds this function through the argument's namespace and uses it to print a failing
// case readably, so it has to stay in the same namespace as RefusedCase.
void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.name << " = " << row.value;
}

class SceneSettingsRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SceneSettingsRefusalTest, NamesTheSettingAndLeavesEveryFieldAsItWas) {
    Fields fields;
    SceneSettings settings = fields.Bind();

    try {
        settings.Apply(GetParam().name, nlohmann::json::parse(GetParam().value));
        // Reached only if Apply did not throw; FAIL then leaves the test at once, skipping the
        // field checks.
        FAIL() << "accepted";
    } catch (const SettingError& refused) {
        EXPECT_EQ(std::string(refused.what()), GetParam().message);
    }
    // Every field is compared, not just the named one. That also catches a half-written value: in
    // [1, 2, 6] the first two numbers are in range, yet the point must keep its defaults.
    const Fields untouched;
    EXPECT_EQ(fields.flag, untouched.flag);
    EXPECT_EQ(fields.number, untouched.number);
    EXPECT_EQ(fields.whole, untouched.whole);
    EXPECT_EQ(fields.point, untouched.point);
    EXPECT_EQ(fields.colors, untouched.colors);
    EXPECT_EQ(fields.side, untouched.side);
}

// The expected texts show the value as the JSON library writes it back, not as typed here: [1, 2]
// becomes [1,2] and 1e300 becomes 1e+300. The value 3000000000 is whole but beyond a 32-bit int,
// whose largest value is 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneSettingsRefusalTest,
    ::testing::Values(
        RefusedCase{"Test.missing", "1", R"(unknown setting "Test.missing")"},
        RefusedCase{"Test.flag", "1", R"(setting "Test.flag" takes true or false, not 1)"},
        RefusedCase{"Test.number", "\"fast\"",
                    R"(setting "Test.number" takes a number in (0, 10], not "fast")"},
        // Outside the range, at an excluded bound, past an included one.
        RefusedCase{"Test.number", "-3", R"(setting "Test.number" takes a number in (0, 10], not -3)"},
        RefusedCase{"Test.number", "0", R"(setting "Test.number" takes a number in (0, 10], not 0)"},
        RefusedCase{"Test.number", "10.5", R"(setting "Test.number" takes a number in (0, 10], not 10.5)"},
        RefusedCase{"Test.number", "1e300", R"(setting "Test.number" takes a number in (0, 10], not 1e+300)"},
        // Above 0, but 0 as the float the field keeps.
        RefusedCase{"Test.number", "1e-50", R"(setting "Test.number" takes a number in (0, 10], not 1e-50)"},
        RefusedCase{"Test.whole", "2.5", R"(setting "Test.whole" takes a whole number, not 2.5)"},
        RefusedCase{"Test.whole", "3000000000",
                    R"(setting "Test.whole" takes a whole number, not 3000000000)"},
        RefusedCase{"Test.point", "[1, 2]",
                    R"(setting "Test.point" takes [x, y, z], each in [-5, 5], not [1,2])"},
        RefusedCase{"Test.point", "[1, 2, 6]",
                    R"(setting "Test.point" takes [x, y, z], each in [-5, 5], not [1,2,6])"},
        // One bad colour refuses the whole list.
        RefusedCase{
            "Test.colors", "[[1, 0, 0], [2, 0, 0]]",
            R"(setting "Test.colors" takes a list of [r, g, b] or [r, g, b, a] colours, each 0..1, not [[1,0,0],[2,0,0]])"},
        RefusedCase{"Test.side", "\"up\"",
                    R"(setting "Test.side" takes one of "none", "left", "right", not "up")"}));

}  // namespace
}  // namespace roomevac
