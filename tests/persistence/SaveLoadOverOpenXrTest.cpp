// The save and load flow with its room anchor, on the headset's anchor service: Meta spatial anchors
// through the OpenXR runtime and the test layer, each failure of the anchor table made by the layer.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/openxr/HeadlessXr.h"
#include "platform/openxr_fb/OpenXrAnchorService.h"
#include "platform/scene/Log.h"
#include "platform/storage/TempDirectory.h"
#include "support/TestRoom.h"

namespace roomevac::testing {
namespace {

using platform::TempDirectory;

// The spot is off the origin on two axes, so an anchor or a parent left at the origin can't pass
// the position check after a load.
const platform::Vec3 ANCHOR_SPOT{1.0F, 0.0F, 2.0F};
// SaveEnvironment saves once with CREATE_NEW_FILE into a fresh directory, and the tests then load
// the result by this name.
const char* const FIRST_FILE = "/environment0.json";

// Fixture that runs a TestRoom on an anchor service backed by a headless OpenXR session. The
// session and the room are replaced at each StartApplication, while the data directory, the
// captured log and the layer files last for the whole test. What a test finds after a restart
// therefore came from storage and not from memory.
class SaveLoadOverOpenXrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ROOMEVAC_REQUIRE_OPENXR_RUNTIME();
        StartApplication();
    }
    void TearDown() override {
        start.reset();  // the anchor service goes before its session
        xr.reset();
    }

    /// A new start of the application: a new OpenXR session, the same device storage and data.
    void StartApplication() {
        // Both are released by hand, room first, because its anchor service uses the session's
        // context. Assignment alone would build the new session while the old one was still alive.
        start.reset();
        xr.reset();
        xr = std::make_unique<platform::testing::HeadlessXr>();
        ASSERT_TRUE(xr->IsReady());
        TestRoomOptions options = TestRoomOptions::SaveLoad(dataDir.Path());
        // The factory reads `xr` when it is called, so the new session has to be in place before
        // the TestRoom is built.
        options.makeAnchors = [this](platform::Scene& scene) {
            return std::make_unique<platform::OpenXrAnchorService>(xr->context, scene);
        };
        // Spatial anchor requests in OpenXR finish through events. Without this pump their results
        // would never reach the service, and waits on them would run out.
        options.beforeFrame = [this] { xr->PumpEvents(); };
        start = std::make_unique<TestRoom>(options);
    }
    TestRoom& S() { return *start; }

    void BuildEnvironment() {
        S().obstacles->RecreateObstacle({1.5F, 0.0F, 1.0F}, platform::Quat::Euler(0.0F, 20.0F, 0.0F),
                                        {2.0F, 0.8F, 1.0F});
        S().characters->RecreateCharacter({-1.5F, 0.0F, 1.0F}, platform::Quat::Euler(0.0F, 90.0F, 0.0F),
                                          {1.0F, 1.0F, 1.0F});
        S().characters->AddDestination({3.0F, 0.0F, 2.0F}, false);
        // Callers count on exactly one obstacle, which the reload test compares by index 0.
        S().Tick(2);
    }
    /// Opens the page in save mode and takes ANCHOR_SPOT; returns once the anchor's save is asked for.
    void AlignAnchor() {
        S().ui->SetSaveLoadVisibility(true);
        S().ui->OnToggleSaveLoadMode(false);
        S().hmd->PlaceTip(HMD::RIGHT_CONTROLLER, ANCHOR_SPOT);
        S().saveLoad->HandleAlignmentInput(HMD::RIGHT_CONTROLLER);
        // The save is a delayed invocation, so frames are run until it is no longer pending. The
        // tip must already be at the spot when the alignment input is handled.
        while (S().saveLoad->IsInvoking("SaveSpatialAnchor")) {
            S().Tick();
        }
    }
    /// Runs frames in real time (completions that time out come late) until `done`; false after 2 s.
    bool TickUntil(const std::function<bool()>& done) {
        // The condition is tested before the deadline and before the first frame: one that already
        // holds returns true without a tick, and one met by the last frame still counts. With a 2
        // ms sleep per round, at most about 1000 frames run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            S().Tick();
        }
        return true;
    }
    void SaveEnvironment() {
        BuildEnvironment();
        AlignAnchor();
        // The continue button becomes interactable once the anchor is saved. On a timeout the
        // assertion leaves this helper, so no file is written without a saved anchor.
        ASSERT_TRUE(TickUntil([&] { return S().continueButton->interactable; }))
            << "the anchor was not saved";
        S().saveLoad->SaveData(SaveLoadManager::CREATE_NEW_FILE);
    }
    // The log is not cleared by StartApplication, so entries from an earlier start still match.
    // Put a UUID in the text where that matters.
    [[nodiscard]] bool Logged(platform::Log::Level level, const std::string& text) const {
        return log->Contains(level, text);
    }
    [[nodiscard]] bool PageClosed() const {
        return !start->saveLoadPage->IsActiveSelf() && !start->saveLoad->GetInProgress();
    }
    [[nodiscard]] bool EnvironmentEmpty() const {
        return start->obstacles->GetObstacles().empty() && start->characters->GetCharacters().empty();
    }

    // Members are destroyed in reverse order, so the room and the session go while the log sink,
    // the directory and the layer files still exist. `log` has to stay above `logScope`, which is
    // initialised from it.
    platform::testing::LayerFiles layerFiles;
    TempDirectory dataDir;
    std::shared_ptr<platform::CaptureLogSink> log = std::make_shared<platform::CaptureLogSink>();
    platform::ScopedLogSink logScope{log};
    std::unique_ptr<platform::testing::HeadlessXr> xr;
    std::unique_ptr<TestRoom> start;
};

TEST_F(SaveLoadOverOpenXrTest, ASavedEnvironmentComesBackAtItsPlaceInTheNextStart) {
    SaveEnvironment();
    // The UUID and the position below are copied out because the restart destroys the objects they
    // come from.
    const std::string uuid = S().saveLoad->spatialAnchor->GetUuid().ToString();
    EXPECT_TRUE(
        Logged(platform::Log::Level::warning,
               "Successfully saved spatial anchor with the following UUID to local storage: " + uuid));
    const platform::Vec3 obstacle = S().obstacles->GetObstacles()[0]->GetPosition();

    StartApplication();
    S().saveLoad->LoadData(FIRST_FILE);
    // No frame has run since LoadData, so anything present here would have been placed without
    // waiting for the anchor.
    EXPECT_TRUE(EnvironmentEmpty()) << "nothing before the anchor is localised";
    ASSERT_TRUE(TickUntil([&] { return !EnvironmentEmpty(); }));
    ASSERT_EQ(S().obstacles->GetObstacles().size(), 1U);
    EXPECT_LT(platform::Vec3::Distance(S().obstacles->GetObstacles()[0]->GetPosition(), obstacle), 1e-3F);
    EXPECT_LT(platform::Vec3::Distance(S().saveLoadParent->GetPosition(), ANCHOR_SPOT), 1e-3F);
    ASSERT_NE(S().saveLoad->spatialAnchor.Get(), nullptr);
    EXPECT_EQ(S().saveLoad->spatialAnchor->GetState(), platform::SpatialAnchor::State::bound);
    EXPECT_EQ(S().saveLoad->spatialAnchor->GetUuid().ToString(), uuid);
}

/// A row of the anchor failure table, made by the layer.
struct LayerFailureRow {
    const char* name;
    const char* failures;
    bool saving;
    std::string message;   ///< The UUID of a failed save follows it.
    std::string reason{};  ///< A failed save's reason, after the UUID.
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayerFailureRow.
void PrintTo(const LayerFailureRow& row, std::ostream* out) {
    *out << row.failures;
}

class LayerFailures : public SaveLoadOverOpenXrTest, public ::testing::WithParamInterface<LayerFailureRow> {};

TEST_P(LayerFailures, ShowTheirMessageAndCloseThePage) {
    const LayerFailureRow& row = GetParam();
    std::string message = row.message;
    if (row.saving) {
        BuildEnvironment();
        // A saving row sets its failure before the anchor is made, so creation and save both meet
        // it. A loading row needs a good save first and sets its failure only after the restart.
        layerFiles.Fail(row.failures);
        AlignAnchor();
        // The UUID differs on each run, so the expected text is put together here, for example
        // SAVE_FAILED, the UUID, ": " and "XR_TIMEOUT_EXPIRED".
        message += S().saveLoad->spatialAnchor->GetUuid().ToString() + ": " + row.reason;
    } else {
        SaveEnvironment();
        StartApplication();
        layerFiles.Fail(row.failures);
        S().ui->SetSaveLoadVisibility(true);
        S().saveLoad->LoadData(FIRST_FILE);
    }
    EXPECT_TRUE(TickUntil([&] { return S().ErrorShown(message); }))
        << message << "\nshown: " << S().errorText->text;
    EXPECT_TRUE(Logged(platform::Log::Level::error, message));
    EXPECT_TRUE(PageClosed());
    if (row.saving) {
        EXPECT_FALSE(S().continueButton->interactable);
    } else {
        // Extra frames give objects that arrive late, after the error, a chance to show up.
        S().Tick(5);
        EXPECT_TRUE(EnvironmentEmpty());
    }
}

const std::string SAVE_FAILED =
    "The spatial anchor with the following UUID could not be saved to local storage: ";
const std::string NOT_FOUND =
    "The spatial anchor with the UUID from the save file could not be found in the local storage!";
const std::string NOT_LOCALIZED =
    "The spatial anchor with the UUID from the save file could not be localized!";

// A query that times out gives the same message as an empty one, and both localisation failures
// share theirs. The last argument turns `name` into the test's suffix, as in
// Rows/LayerFailures.ShowTheirMessageAndCloseThePage/saveFails, so names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayerFailures,
    ::testing::Values(
        LayerFailureRow{"createFails", "create=fail", true, SAVE_FAILED, "the anchor was never made"},
        // The runtime's result names why.
        LayerFailureRow{"saveFails", "save=fail", true, SAVE_FAILED, "XR_ERROR_RUNTIME_FAILURE"},
        LayerFailureRow{"saveTimesOut", "save=timeout", true, SAVE_FAILED, "XR_TIMEOUT_EXPIRED"},
        LayerFailureRow{"requestRefused", "query=refuse", false,
                        "Couldn't load spatial anchor from the local storage!"},
        LayerFailureRow{"notFound", "query=empty", false, NOT_FOUND},
        LayerFailureRow{"loadTimesOut", "query=timeout", false, NOT_FOUND},
        LayerFailureRow{"localizeFails", "localize=fail", false, NOT_LOCALIZED},
        LayerFailureRow{"localizeTimesOut", "localize=timeout", false, NOT_LOCALIZED}),
    [](const ::testing::TestParamInfo<LayerFailureRow>& row) { return std::string(row.param.name); });

TEST_F(SaveLoadOverOpenXrTest, AFailedEraseIsLoggedAndANewAnchorIsMadeAtTheSpot) {
    SaveEnvironment();
    const platform::SpatialAnchor* first = S().saveLoad->spatialAnchor.Get();
    const std::string firstUuid = first->GetUuid().ToString();
    // Set only after the first save has succeeded, so that the erase is the step that fails.
    layerFiles.Fail("erase=fail");
    S().saveLoad->DestroySpatialAnchor();
    const std::string erased =
        "The spatial anchor with the following UUID could not be erased from local storage: " + firstUuid;
    EXPECT_TRUE(TickUntil([&] { return Logged(platform::Log::Level::error, erased); }));
    // A failed erase goes to the log only, unlike the failures in the table, which also show the
    // user a message.
    EXPECT_FALSE(S().errorPanel->IsActiveSelf());
    EXPECT_NE(S().saveLoad->spatialAnchor.Get(), first);
    layerFiles.Fail("");
    // The anchor is fetched again on every round, since it may be null or not yet created. Its own
    // UUID must be in the message, as the first anchor's success line is still in the log.
    EXPECT_TRUE(TickUntil([&] {
        const platform::SpatialAnchor* anchor = S().saveLoad->spatialAnchor.Get();
        return anchor != nullptr && anchor->IsCreated() &&
               Logged(platform::Log::Level::warning,
                      "Successfully saved spatial anchor with the following UUID to local storage: " +
                          anchor->GetUuid().ToString());
    })) << "the new anchor is saved";
}

}  // namespace
}  // namespace roomevac::testing
