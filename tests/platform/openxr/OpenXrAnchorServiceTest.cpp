/*
 * Drives the anchor service against an OpenXR runtime with a test layer: saving, loading,
 * localising, binding and erasing, with and without failures. Requests answer through callbacks,
 * which need the runtime's events pumped and DeliverCompletions called, so Start does both in its
 * frames. Its helpers wait for the answer and return it as an optional, where an empty value means
 * that no answer came and false means a reported failure. Whatever must outlive one Start is kept
 * in the fixture's LayerFiles, through which the failure cases also tell the layer what to break.
 */
#include "platform/openxr_fb/OpenXrAnchorService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/anchors/LocalAnchorService.h"
#include "platform/openxr/HeadlessXr.h"
#include "platform/scene/Node.h"

namespace platform {
namespace {

using testing::HeadlessXr;
using testing::LayerFiles;

/// One start of the application: a headless session and the anchor service over it.
struct Start {
    HeadlessXr xr;
    // Stays null when the session could not be made, and the helpers use it unchecked, so a test
    // asserts xr.IsReady() first.
    std::unique_ptr<OpenXrAnchorService> service;

    Start() {
        if (xr.IsReady())
            service = std::make_unique<OpenXrAnchorService>(xr.context, xr.scene);
    }
    ~Start() { service.reset(); }  // before the session

    // Events are pumped and the scene stepped before completions are handed out, so an answer that
    // arrives in this frame reaches its callback in the same frame.
    void Frame() {
        xr.Frame();
        service->DeliverCompletions();
    }
    // Completions are delivered before each check of `done`, including the first, which comes
    // before any frame has run. Gives up after two seconds of real time, as HeadlessXr does.
    bool FramesUntil(const std::function<bool()>& done) {
        return xr.FramesUntil([&] {
            service->DeliverCompletions();
            return done();
        });
    }
    SpatialAnchor& CreateAt(const Vec3& position, const Quat& rotation) {
        Node& node = xr.scene.CreateNode("anchored");
        node.SetPositionAndRotation(position, rotation);
        return service->CreateAnchor(node);
    }
    /// The success flag of a save or erase; none when no completion came.
    std::optional<bool> Store(SpatialAnchor& anchor, bool save) {
        std::optional<bool> result;
        auto done = [&](SpatialAnchor*, const Uuid&, bool success) { result = success; };
        save ? service->Save(anchor, done) : service->Erase(anchor, done);
        // The callback has to wait for DeliverCompletions: a caller may rely on its own code after
        // the request running first.
        EXPECT_FALSE(result.has_value()) << "completed inside the call";
        FramesUntil([&] { return result.has_value(); });
        return result;
    }
    /// The found anchors of one load request; none when it was refused or never completed.
    std::optional<std::vector<UnboundAnchor>> Load(const Uuid& uuid) {
        std::optional<std::vector<UnboundAnchor>> found;
        // A refused request returns false here at once, without waiting. A request that completes
        // but finds nothing gives an empty list instead, and the failure rows tell these two
        // apart.
        if (!service->LoadUnbound({uuid}, 1, 0.0F, [&](const auto& anchors) { found = anchors; }))
            return std::nullopt;
        EXPECT_FALSE(found.has_value()) << "completed inside the call";
        FramesUntil([&] { return found.has_value(); });
        return found;
    }
    std::optional<bool> Localize(const UnboundAnchor& anchor) {
        std::optional<bool> localized;
        service->Localize(anchor, 0.0F, [&](const UnboundAnchor&, bool success) { localized = success; });
        FramesUntil([&] { return localized.has_value(); });
        return localized;
    }
    /// The UUID of an anchor created and saved at the pose; its handle is destroyed, as a load does,
    /// so that the stored anchor can be found again.
    Uuid SaveAt(const Vec3& position, const Quat& rotation) {
        // The order matters: the anchor must exist before its UUID is read, the UUID is copied
        // before the handle is destroyed, and a frame follows so that the destruction has been
        // processed before a caller loads the anchor again.
        SpatialAnchor& anchor = CreateAt(position, rotation);
        EXPECT_TRUE(FramesUntil([&] { return anchor.IsCreated(); }));
        EXPECT_EQ(Store(anchor, true), std::optional<bool>(true));
        const Uuid uuid = anchor.GetUuid();
        service->DestroyHandle(anchor);
        Frame();
        return uuid;
    }
};

// A file that does not exist reads as an empty string, so checks that nothing was stored also hold
// before the layer has written anything.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenXrAnchorServiceTest : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running at all. The fixture's `files` is constructed
    // earlier, so the layer's environment variables are set before a test creates its instance.
    void SetUp() override { ROOMEVAC_REQUIRE_OPENXR_RUNTIME(); }
    LayerFiles files;
};

// The inner scope ends the first session before the second begins, so the anchor can only come
// back from the layer's storage. The second start then has to go in order: load, localise, bind,
// erase.
TEST_F(OpenXrAnchorServiceTest, SavedAnchorIsFoundLocalisedBoundAndErasedInTheNextStart) {
    const Vec3 place{1.0F, 0.5F, 2.0F};
    const Quat turn = Quat::AngleAxis(30.0F, Vec3::Up());
    Uuid uuid;
    {
        Start first;
        ASSERT_TRUE(first.xr.IsReady());
        ASSERT_TRUE(OpenXrAnchorService::IsSupported(first.xr.context));
        uuid = first.SaveAt(place, turn);
        ASSERT_FALSE(uuid.IsNil());
        EXPECT_NE(ReadAll(files.anchors).find(uuid.ToString()), std::string::npos)
            << "kept in device storage";
    }
    Start second;
    ASSERT_TRUE(second.xr.IsReady());
    const auto found = second.Load(uuid);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1U);
    EXPECT_EQ(found->front().GetUuid(), uuid);
    EXPECT_FALSE(second.service->GetPose(found->front()).has_value()) << "no pose before localising";
    ASSERT_EQ(second.Localize(found->front()), std::optional<bool>(true));

    const auto pose = second.service->GetPose(found->front());
    ASSERT_TRUE(pose.has_value());
    EXPECT_NEAR(pose->position.x, place.x, 1e-4F);
    EXPECT_NEAR(pose->position.y, place.y, 1e-4F);
    EXPECT_NEAR(pose->position.z, place.z, 1e-4F);
    EXPECT_LT(Quat::Angle(pose->rotation, turn), 0.05F);

    Node& node = second.xr.scene.CreateNode("loaded");
    SpatialAnchor& handle = second.service->CreateAnchor(node);
    // Binding follows CreateAnchor with no frame in between, and the handle must then carry the
    // stored UUID rather than one of its own.
    ASSERT_TRUE(second.service->Bind(found->front(), handle));
    EXPECT_EQ(handle.GetState(), SpatialAnchor::State::bound);
    EXPECT_EQ(second.service->GetUuid(handle), uuid);
    EXPECT_TRUE(second.Load(uuid)->empty()) << "a bound anchor is not found again";

    EXPECT_EQ(second.Store(handle, false), std::optional<bool>(true));
    EXPECT_EQ(ReadAll(files.anchors).find(uuid.ToString()), std::string::npos) << "erased from storage";
    // A bound anchor is not found by a load anyway, so the handle has to go first; only then does
    // the empty result below show that the erase worked.
    second.service->DestroyHandle(handle);
    second.Frame();
    EXPECT_TRUE(second.Load(uuid)->empty());
}

TEST_F(OpenXrAnchorServiceTest, SaveOfAHandleStillBeingCreatedWaitsForTheAnchor) {
    Start start;
    ASSERT_TRUE(start.xr.IsReady());
    // No frame runs before the save is requested, so creation is still under way. Store's frames
    // must carry both steps through, and the success flag may come only once the anchor exists.
    SpatialAnchor& anchor = start.CreateAt({0, 1, 1}, Quat::Identity());
    ASSERT_FALSE(anchor.IsCreated());
    EXPECT_EQ(start.Store(anchor, true), std::optional<bool>(true));
    EXPECT_TRUE(anchor.IsCreated());
}

/// A row of the save/load failure table: what the runtime is made to do and which step then fails.
struct FailureRow {
    const char* name;
    const char* failures;  ///< The layer's failure entries.
    // Decides when the failure is switched on: before the anchor is created for `create` and
    // `save`, after a successful save for the others.
    enum Step { create, save, load, localize, erase } step;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.failures;
}

class OpenXrAnchorFailureTest : public OpenXrAnchorServiceTest,
                                public ::testing::WithParamInterface<FailureRow> {};

// A failure must arrive as a completion with false, or as an empty list for a load. Had the
// service stayed silent, the helpers would time out with an empty optional and the comparisons
// would fail, so the timeout rows also check that the service answers within two seconds.
TEST_P(OpenXrAnchorFailureTest, TheStepReportsFailureAndNothingElseBreaks) {
    const FailureRow& row = GetParam();
    Start start;
    ASSERT_TRUE(start.xr.IsReady());
    if (row.step == FailureRow::create || row.step == FailureRow::save) {
        files.Fail(row.failures);
        SpatialAnchor& anchor = start.CreateAt({0.5F, 1.0F, 1.5F}, Quat::Identity());
        // A failed creation shows as a failed save: the handle stands for no anchor.
        EXPECT_EQ(start.Store(anchor, true), std::optional<bool>(false));
        EXPECT_EQ(ReadAll(files.anchors).find("uuid"), std::string::npos) << "nothing stored";
        return;
    }
    // Saved while no failure is set, so that the step under test has a stored anchor to work on.
    const Uuid uuid = start.SaveAt({0.5F, 1.0F, 1.5F}, Quat::Identity());
    files.Fail(row.failures);
    switch (row.step) {
        case FailureRow::load: {
            const auto found = start.Load(uuid);
            // Only this row is turned down at the request itself. The other load rows, such as
            // "query=timeout", are accepted and must complete with nothing found.
            if (std::string(row.failures) == "query=refuse") {
                EXPECT_FALSE(found.has_value()) << "request refused";
            } else {
                ASSERT_TRUE(found.has_value()) << "the request completes";
                EXPECT_TRUE(found->empty()) << "nothing found";
            }
            break;
        }
        case FailureRow::localize: {
            // The load succeeds here because only the localising step has been told to fail.
            const auto found = start.Load(uuid);
            ASSERT_TRUE(found.has_value());
            ASSERT_EQ(found->size(), 1U);
            EXPECT_EQ(start.Localize(found->front()), std::optional<bool>(false));
            EXPECT_FALSE(start.service->GetPose(found->front()).has_value());
            break;
        }
        case FailureRow::erase: {
            const auto found = start.Load(uuid);
            ASSERT_TRUE(found.has_value());
            ASSERT_EQ(found->size(), 1U);
            SpatialAnchor& handle = start.service->CreateAnchor(start.xr.scene.CreateNode("loaded"));
            // Erase takes a handle, so the found anchor has to be bound to one first.
            ASSERT_TRUE(start.service->Bind(found->front(), handle));
            EXPECT_EQ(start.Store(handle, false), std::optional<bool>(false));
            EXPECT_NE(ReadAll(files.anchors).find(uuid.ToString()), std::string::npos) << "still stored";
            break;
        }
        // The `create` and `save` rows have returned above, so no row of the table should get
        // here.
        default:
            FAIL();
    }
    // The next attempt, without the failure, goes through.
    files.Fail("");
    const auto again = start.Load(uuid);
    // After a failed erase the handle is still bound to the anchor, and a bound anchor is not
    // found by a load, so that row has nothing to check here. In the load and localise rows the
    // anchor was never bound and must turn up again.
    if (row.step != FailureRow::erase) {
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->size(), 1U);
    }
}

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenXrAnchorFailureTest,
    ::testing::Values(FailureRow{"createFails", "create=fail", FailureRow::create},
                      FailureRow{"createTimesOut", "create=timeout", FailureRow::create},
                      FailureRow{"createRefused", "create=refuse", FailureRow::create},
                      // Saving the anchor fails.
                      FailureRow{"saveFails", "save=fail", FailureRow::save},
                      FailureRow{"saveTimesOut", "save=timeout", FailureRow::save},
                      // Anchor request refused.
                      FailureRow{"loadRefused", "query=refuse", FailureRow::load},
                      // No anchor with the UUID in storage.
                      FailureRow{"loadFindsNothing", "query=empty", FailureRow::load},
                      FailureRow{"loadFails", "query=fail", FailureRow::load},
                      FailureRow{"loadTimesOut", "query=timeout", FailureRow::load},
                      // Localising the anchor fails.
                      FailureRow{"localizeFails", "localize=fail", FailureRow::localize},
                      FailureRow{"localizeTimesOut", "localize=timeout", FailureRow::localize},
                      // Erasing the anchor fails.
                      FailureRow{"eraseFails", "erase=fail", FailureRow::erase},
                      FailureRow{"eraseTimesOut", "erase=timeout", FailureRow::erase}),
    [](const ::testing::TestParamInfo<FailureRow>& row) { return std::string(row.param.name); });

TEST_F(OpenXrAnchorServiceTest, WithoutTheExtensionsTheServiceIsNotOffered) {
    // Uses HeadlessXr directly, as Start would construct an OpenXrAnchorService whether or not the
    // extensions are there.
    HeadlessXr plain(testing::NO_EXTENSIONS);
    ASSERT_TRUE(plain.IsReady());
    EXPECT_FALSE(OpenXrAnchorService::IsSupported(plain.context));
    // The local store stands in, with the base space as its room frame.
    const auto service = MakeOpenXrAnchorService(plain.context, plain.scene, files.directory.Path());
    // The factory hides which service it chose, so the cast reveals it: null would mean that
    // another kind was made.
    const auto* local = dynamic_cast<const LocalAnchorService*>(service.get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetTrackingOrigin().position, Vec3::Zero());
    EXPECT_EQ(local->GetTrackingOrigin().yawDegrees, 0.0F);
}

TEST_F(OpenXrAnchorServiceTest, WithTheExtensionsTheHeadsetsStorageIsUsed) {
    // The default argument requests every extension of the layer, the one difference from the
    // setup above that should change the factory's choice.
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    const auto service = MakeOpenXrAnchorService(xr.context, xr.scene, files.directory.Path());
    EXPECT_NE(dynamic_cast<const OpenXrAnchorService*>(service.get()), nullptr);
}

}  // namespace
}  // namespace platform
