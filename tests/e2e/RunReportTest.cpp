#include "app/runner/RunReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner/Runner.h"

namespace roomevac {
namespace {

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;

// Three people run to the first of two exits without fires; the session waits until all have arrived.
class RunReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        report = new RunReport(Runner::RunFile(SESSIONS / "run_without_fire.json", {}));
    }
    static void TearDownTestSuite() { delete report; }
    static RunReport* report;
};

RunReport* RunReportTest::report = nullptr;

TEST_F(RunReportTest, EveryPersonsResultComesFromItsArrival) {
    ASSERT_TRUE(report->Succeeded()) << *report->error;
    ASSERT_EQ(report->runs.size(), 1U);
    const EvacuationResults& run = report->runs[0];
    ASSERT_EQ(run.people.size(), 3U);
    float last = 0.0F;
    for (const PersonResult& person : run.people) {
        SCOPED_TRACE(person.id);
        // Without fires each takes the nearer exit: the first from the left, the second from the right
        // and either from the middle.
        if (person.id != 2) {
            EXPECT_EQ(person.exit, person.id == 1 ? 0 : 1);
        }
        ASSERT_TRUE(person.exitTime.has_value());
        EXPECT_GT(person.pathLength, 2.0F);  // each starts more than 3 m from the exit
        EXPECT_GT(person.maxSpeed, 1.0F);    // they hurry
        last = std::max(last, *person.exitTime);
    }
    EXPECT_EQ(run.EvacuationTime(), last);
    // Everyone arrived before the session's end, which waits for it.
    EXPECT_LE(run.startTime + last, report->gameTime);
    EXPECT_EQ(run.Exits()[0].count + run.Exits()[1].count, 3);
}

TEST_F(RunReportTest, CharactersCarryTheirStateAndTimedTrajectories) {
    ASSERT_EQ(report->characters.size(), 3U);
    for (const RunReport::CharacterRecord& character : report->characters) {
        EXPECT_EQ(character.look, "humanoid");
        EXPECT_EQ(character.traceMode, "none");
        EXPECT_FALSE(character.recording);  // stopped on arrival
        EXPECT_GT(character.snapshots, 0);
        EXPECT_FLOAT_EQ(character.color.a, 1.0F);
        EXPECT_GT(character.scale.y, 0.9F);
        ASSERT_GT(character.trajectory.size(), 2U);
        for (std::size_t i = 1; i < character.trajectory.size(); ++i) {
            EXPECT_NEAR(character.trajectory[i].time - character.trajectory[i - 1].time, 0.1F, 1e-3F);
        }
    }
}

TEST_F(RunReportTest, PanelsReportTheirStartAndEveryChange) {
    const auto changes = [&](const std::string& panel) {
        std::vector<bool> shown;
        for (const RunReport::VisibilityChange& change : report->visibility) {
            if (change.panel == panel) {
                shown.push_back(change.shown);
            }
        }
        return shown;
    };
    EXPECT_EQ(changes("menu"), std::vector<bool>{false});
    EXPECT_EQ(changes("status"), (std::vector<bool>{true, false}));  // hidden in demo mode
    EXPECT_EQ(changes("timer"), (std::vector<bool>{false, true}));
    const auto timerShown = std::find_if(report->visibility.begin(), report->visibility.end(),
                                         [](const auto& c) { return c.panel == "timer" && c.shown; });
    ASSERT_NE(timerShown, report->visibility.end());
    ASSERT_EQ(report->timerTexts.size(), 1U);
    EXPECT_EQ(timerShown->time, report->timerTexts[0].time);
    EXPECT_TRUE(report->trailSelections.empty());

    // Every documented member is written.
    const platform::Json json = report->ToJson();
    for (const char* member :
         {"visibility", "trailSelections", "characters", "obstacles", "arcades", "runs"}) {
        EXPECT_TRUE(json.contains(member)) << member;
    }
    EXPECT_EQ(json["runs"][0]["people"].size(), 3U);
    EXPECT_EQ(json["characters"][0]["trajectory"][0].size(), 4U);  // time, x, y, z
}

TEST(RunReport, SelectedTrailMenuAndLookAreRecorded) {
    // Rewound by pointing at the one character's trail after its run.
    const RunReport rewound = Runner::RunFile(SESSIONS / "rewind_resume.json", {});
    ASSERT_TRUE(rewound.Succeeded()) << *rewound.error;
    ASSERT_EQ(rewound.trailSelections.size(), 1U);
    EXPECT_EQ(rewound.trailSelections[0].character, 0);
    EXPECT_GT(rewound.trailSelections[0].time, rewound.runs.at(0).startTime);

    // The menu opened and closed again, with the sphere look, the trail trace and half opacity chosen in it.
    const RunReport menu = Runner::RunFile(SESSIONS / "menu_look_and_trace.json", {});
    ASSERT_TRUE(menu.Succeeded()) << *menu.error;
    std::vector<bool> menuShown;
    for (const RunReport::VisibilityChange& change : menu.visibility) {
        if (change.panel == "menu") {
            menuShown.push_back(change.shown);
        }
    }
    EXPECT_EQ(menuShown, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(menu.characters.size(), 1U);
    EXPECT_EQ(menu.characters[0].look, "sphere");
    EXPECT_EQ(menu.characters[0].traceMode, "trail");
    EXPECT_FLOAT_EQ(menu.characters[0].color.a, 0.5F);
}

}  // namespace
}  // namespace roomevac
