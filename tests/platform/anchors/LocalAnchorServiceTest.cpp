/*
 * Exercises LocalAnchorService through a real scene and a temporary data directory: anchors are
 * created, saved, loaded, localised, bound and erased, with and without injected failures. An
 * accepted request reports through a callback that runs in a scene tick after the call, so the
 * tests ask, tick a frame and then look at what the callback stored. Two starts on the same
 * directory share nothing but the store in it, which stands for a restart of the application.
 * Poses are stored in room coordinates, and the tracking origin of a start turns them into its own
 * world.
 */
#include "platform/anchors/LocalAnchorService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"

namespace platform {
namespace {

// The step of one tick, at 72 frames a second. The time-out test states its tolerance in these
// steps.
constexpr float FRAME = 1.0F / 72.0F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5F);
    EXPECT_NEAR(actual.y, expected.y, 1e-5F);
    EXPECT_NEAR(actual.z, expected.z, 1e-5F);
}

/// One start of the application: a scene with a local anchor service at a tracking origin.
struct Start {
    Scene scene;
    // Not owned: the service moves into the anchor system of the scene, so this pointer is good
    // only while the scene lives.
    LocalAnchorService* service = nullptr;

    Start(const std::filesystem::path& dataDir, TrackingOrigin origin) {
        auto owned = std::make_unique<LocalAnchorService>(scene, dataDir, origin);
        // Taken before the move below, because owned is null afterwards.
        service = owned.get();
        SpatialAnchorSystem::Install(scene, std::move(owned));
    }
    void Frame() { scene.Tick(FRAME); }

    // The anchor returned is still pending and its UUID is nil until a frame has run. Tests that
    // bind a handle rely on getting it back in this state.
    SpatialAnchor& CreateAt(const Vec3& position, const Quat& rotation) {
        Node& node = scene.CreateNode("anchored");
        node.SetPositionAndRotation(position, rotation);
        return service->CreateAnchor(node);
    }
    /// A created and saved anchor at the pose.
    SpatialAnchor& SaveAt(const Vec3& position, const Quat& rotation = Quat::Identity()) {
        SpatialAnchor& anchor = CreateAt(position, rotation);
        bool saved = false;
        // The save is asked for while the anchor is still pending; the one frame below both
        // creates the anchor and completes the save.
        service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) { saved = success; });
        Frame();
        EXPECT_TRUE(saved);
        return anchor;
    }
    /// The found anchors of one load request for `uuid`, after the frame that delivers them.
    std::vector<UnboundAnchor> Load(const Uuid& uuid) {
        std::vector<UnboundAnchor> found;
        // The callback writes to a local by reference, so the frame that delivers it has to run
        // before this method returns.
        EXPECT_TRUE(service->LoadUnbound({uuid}, 1, 0.0F, [&](const auto& anchors) { found = anchors; }));
        Frame();
        return found;
    }
    bool Localize(const UnboundAnchor& anchor) {
        bool localized = false;
        service->Localize(anchor, 0.0F, [&](const UnboundAnchor&, bool success) { localized = success; });
        Frame();
        return localized;
    }
};

class LocalAnchorServiceTest : public ::testing::Test {
protected:
    // Each test gets its own directory, and every Start within that test uses it, so stored
    // anchors outlive the Start that saved them.
    TempDirectory dataDir;
};

TEST_F(LocalAnchorServiceTest, AnchorComesBackAtTheSameRoomPlaceAfterARestartWithAnotherOrigin) {
    const Vec3 roomPlace{3.0F, 0.5F, 2.0F};
    Uuid uuid;
    {
        // First start: world and room coincide.
        Start first(dataDir.Path(), {{0, 0, 0}, 0});
        SpatialAnchor& anchor = first.SaveAt(roomPlace);
        // Copied out because the anchor goes away with the scene at the end of this block; the
        // UUID is all the second start needs to find it.
        uuid = first.service->GetUuid(anchor);
        ASSERT_FALSE(uuid.IsNil());
    }

    // Second start: the world origin sits at room (1, 0, 2), turned a quarter to the right.
    Start second(dataDir.Path(), {{1, 0, 2}, 90});
    const auto found = second.Load(uuid);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].GetUuid(), uuid);
    EXPECT_FALSE(second.service->GetPose(found[0]).has_value()) << "pose before localising";
    ASSERT_TRUE(second.Localize(found[0]));

    const auto pose = second.service->GetPose(found[0]);
    ASSERT_TRUE(pose.has_value());
    // Room (3, 0.5, 2) less the origin (1, 0, 2) is (2, 0.5, 0). With the quarter turn, room +x is
    // world +z, so the 2 along x becomes 2 along z: (0, 0.5, 2). In the same way room +z, the
    // saved forward, is world -x.
    ExpectNear(pose->position, {0.0F, 0.5F, 2.0F});
    ExpectNear(pose->rotation * Vec3::Forward(), {-1.0F, 0.0F, 0.0F});
    const auto stored = second.service->GetStoredRoomPose(uuid);
    ASSERT_TRUE(stored.has_value());
    // The room pose does not depend on the origin of the current start, so it is compared exactly
    // and not with a tolerance.
    EXPECT_EQ(stored->position, roomPlace);

    // A handle bound in the step it is attached stands for the stored anchor; no new one is made.
    Node& node = second.scene.CreateNode("saveLoadParent");
    SpatialAnchor& handle = second.service->CreateAnchor(node);
    node.SetPositionAndRotation(pose->position, pose->rotation);
    ASSERT_TRUE(second.service->Bind(found[0], handle));
    second.Frame();
    EXPECT_EQ(handle.GetState(), SpatialAnchor::State::bound);
    EXPECT_EQ(second.service->GetUuid(handle), uuid);
    EXPECT_TRUE(handle.IsLocalized());
}

TEST_F(LocalAnchorServiceTest, OnlyAHandleAttachedInTheSameStepCanBeBound) {
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    SpatialAnchor& saved = start.SaveAt({1, 0, 1});
    const Uuid stored = saved.GetUuid();
    EXPECT_TRUE(start.Load(stored).empty()) << "an anchor bound to a live handle is not offered again";
    // Ends the live handle, which was what kept the anchor from being offered; the next load finds
    // it.
    start.service->DestroyHandle(saved);
    start.Frame();
    const auto found = start.Load(stored);
    ASSERT_EQ(found.size(), 1U);

    // A handle that has had a frame is a new anchor of its own.
    SpatialAnchor& fresh = start.CreateAt({2, 0, 2}, Quat::Identity());
    EXPECT_EQ(fresh.GetState(), SpatialAnchor::State::pending);
    EXPECT_TRUE(fresh.GetUuid().IsNil());
    start.Frame();
    EXPECT_EQ(fresh.GetState(), SpatialAnchor::State::created);
    EXPECT_NE(fresh.GetUuid(), stored);
    {
        auto capture = std::make_shared<CaptureLogSink>();
        const ScopedLogSink attached(capture);
        const Uuid own = fresh.GetUuid();
        EXPECT_FALSE(start.service->Bind(found[0], fresh));
        // A refused bind must leave the handle as it was, with the UUID it got when it was
        // created.
        EXPECT_EQ(fresh.GetUuid(), own);
        EXPECT_TRUE(
            capture->Contains(Log::Level::error, "Cannot bind spatial anchor " + stored.ToString() +
                                                     ": the handle is not a new one of this service"));
    }

    SpatialAnchor& newHandle = start.CreateAt({0, 0, 0}, Quat::Identity());
    EXPECT_TRUE(start.service->Bind(found[0], newHandle));
    // The UUID is there directly after the bind, without a frame, unlike that of a newly created
    // anchor.
    EXPECT_EQ(newHandle.GetUuid(), stored);
    // This handle is as new as the one before it, so the refusal can only come from the found
    // anchor having been used.
    SpatialAnchor& another = start.CreateAt({0, 0, 0}, Quat::Identity());
    EXPECT_FALSE(start.service->Bind(found[0], another)) << "one found anchor binds once";
}

TEST_F(LocalAnchorServiceTest, DestroyedHandleLeavesTheStoredAnchorToBeLoadedAgain) {
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    SpatialAnchor& anchor = start.SaveAt({1, 0, 1});
    // Taken while the handle is still there: the component is gone after the next frame, but its
    // node stays and is asked for it below.
    Node& node = anchor.GetNode();
    const Uuid uuid = anchor.GetUuid();

    // A save asked for in the same step completes without the handle, with its UUID and a failure.
    bool completed = false;
    start.service->Save(anchor, [&](SpatialAnchor* target, const Uuid& reported, bool success) {
        completed = true;
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(reported, uuid);
        EXPECT_FALSE(success);
    });
    start.service->DestroyHandle(anchor);
    // The handle can still be read in the step that destroys it. After the frame the reference
    // must not be used any more.
    EXPECT_EQ(anchor.GetState(), SpatialAnchor::State::released);
    start.Frame();
    EXPECT_TRUE(completed);
    EXPECT_EQ(node.GetComponent<SpatialAnchor>(), nullptr);

    EXPECT_EQ(start.Load(uuid).size(), 1U);
}

TEST_F(LocalAnchorServiceTest, ErasedAnchorIsNoLongerFound) {
    Start start(dataDir.Path(), {{0.4F, 0, -0.2F}, 30});
    SpatialAnchor& keep = start.SaveAt({1, 0, 1});
    SpatialAnchor& drop = start.SaveAt({2, 0, 2});
    const Uuid dropped = drop.GetUuid();
    bool erased = false;
    // Erasing removes the stored anchor but leaves the handle alive, so the callback still
    // receives it as its target.
    start.service->Erase(
        drop, [&](SpatialAnchor* target, const Uuid&, bool success) { erased = success && target == &drop; });
    start.Frame();
    EXPECT_TRUE(erased);
    EXPECT_FALSE(start.service->GetStoredRoomPose(dropped).has_value());
    EXPECT_TRUE(start.service->GetStoredRoomPose(keep.GetUuid()).has_value());
    // A live handle would also keep its anchor from being offered. With the handle gone, the empty
    // result below can only come from the erase.
    start.service->DestroyHandle(drop);
    start.Frame();
    EXPECT_TRUE(start.Load(dropped).empty());
}

TEST_F(LocalAnchorServiceTest, RequestsMadeDuringAFrameCompleteInTheNextFrame) {
    /// Asks for a save in one chosen frame's step.
    class Saver : public Component {
    public:
        // Has to be set before the first tick, since calling an empty std::function throws.
        std::function<void()> onUpdate;

    protected:
        void Update() override { onUpdate(); }
    };
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    SpatialAnchor& anchor = start.CreateAt({1, 0, 1}, Quat::Identity());
    std::int64_t completedIn = 0;
    auto& saver = start.scene.CreateNode("saver").AddComponent<Saver>();
    saver.onUpdate = [&] {
        // The request is made from inside the tick of frame 3, which shows whether it waits for
        // the next frame or is served within the same one.
        if (start.scene.GetFrameCount() == 3) {
            start.service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) {
                EXPECT_TRUE(success);
                completedIn = start.scene.GetFrameCount();
            });
        }
    };
    // Five ticks cover both the request in frame 3 and its completion in frame 4.
    for (int frame = 0; frame < 5; ++frame) {
        start.Frame();
    }
    // A value of 0 would mean that the save never completed, and 3 that it completed in the frame
    // that asked for it.
    EXPECT_EQ(completedIn, 4);
}

TEST_F(LocalAnchorServiceTest, EachInjectedFailureCompletesOneFrameLaterThenPasses) {
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    SpatialAnchor& anchor = start.SaveAt({1, 0, 1});
    SpatialAnchor& other = start.SaveAt({2, 0, 2});
    const Uuid otherUuid = other.GetUuid();
    // The load and localisation rows need a stored anchor without a live handle. The first anchor
    // keeps its handle for the save and erase rows.
    start.service->DestroyHandle(other);
    start.Frame();
    const auto found = start.Load(otherUuid);
    ASSERT_EQ(found.size(), 1U);

    // Each row makes one request and reports its outcome through `result`.
    using Request = std::function<void(std::optional<bool> & result)>;
    const struct {
        AnchorFailure failure;
        Request request;
    } cases[] = {
        {AnchorFailure::save,
         [&](std::optional<bool>& result) {
             start.service->Save(anchor,
                                 [&](SpatialAnchor*, const Uuid&, bool success) { result = success; });
         }},
        {AnchorFailure::erase,
         [&](std::optional<bool>& result) {
             start.service->Erase(anchor,
                                  [&](SpatialAnchor*, const Uuid&, bool success) { result = success; });
         }},
        {AnchorFailure::notFound,
         [&](std::optional<bool>& result) {
             // A search that finds nothing is still an accepted request; the failure shows in the
             // delivered list, which does not hold the one anchor.
             const bool accepted = start.service->LoadUnbound(
                 {otherUuid}, 1, 0.0F, [&](const auto& anchors) { result = anchors.size() == 1; });
             EXPECT_TRUE(accepted);
         }},
        {AnchorFailure::localization,
         [&](std::optional<bool>& result) {
             start.service->Localize(found[0], 0.0F,
                                     [&](const UnboundAnchor&, bool success) { result = success; });
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.failure));
        // Arms a single failure: the first request below uses it up, and the same request made
        // again passes without any reset.
        start.service->FailNext(each.failure);
        // An optional tells a request that has not completed from one that failed. An empty
        // optional is not equal to false, so the check after the frame also proves that the
        // callback ran.
        std::optional<bool> failed;
        each.request(failed);
        EXPECT_FALSE(failed.has_value()) << "completed inside the call";
        start.Frame();
        EXPECT_EQ(failed, false);

        std::optional<bool> passed;
        each.request(passed);
        start.Frame();
        EXPECT_EQ(passed, true);
    }
}

// A standing fault holds for every request until it is set back; a time-out fails only once it ran out.
TEST_F(LocalAnchorServiceTest, StandingFaultsFailEveryRequestAndTimeOutsFailLate) {
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    start.service->faults.create = AnchorFaults::Mode::fail;
    // With creation failing, the handle exists but a frame does not turn it into a created anchor.
    SpatialAnchor& neverMade = start.CreateAt({1, 0, 1}, Quat::Identity());
    start.Frame();
    EXPECT_FALSE(neverMade.IsCreated());

    // The fault stays on until it is cleared, so this has to come before the next anchor is made.
    start.service->faults.create = AnchorFaults::Mode::none;
    SpatialAnchor& anchor = start.CreateAt({1, 0, 1}, Quat::Identity());
    start.Frame();
    ASSERT_TRUE(anchor.IsCreated());
    start.service->faults.save = AnchorFaults::Mode::timeOut;
    start.service->faults.timeOutSeconds = 0.5F;
    std::optional<bool> saved;
    start.service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) { saved = success; });
    const double asked = start.scene.GetTimePrecise();
    // The limit of 2 s ends the loop if the save never completes; saved is then still empty and
    // the check below fails instead of the test hanging.
    while (!saved.has_value() && start.scene.GetTimePrecise() < asked + 2.0) {
        start.Frame();
    }
    EXPECT_EQ(saved, false);
    EXPECT_GE(start.scene.GetTimePrecise(), asked + 0.5);
    // The failure may come at most two frames, about 0.028 s, after the 0.5 s have run out.
    EXPECT_LT(start.scene.GetTimePrecise(), asked + 0.5 + 2 * FRAME);

    start.service->faults.save = AnchorFaults::Mode::fail;
    // Two rounds, because a failure armed with FailNext would let the second one pass.
    for (int i = 0; i < 2; ++i) {
        // Clears the result of the previous save, so that an old false cannot pass for a new
        // completion.
        saved.reset();
        start.service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) { saved = success; });
        start.Frame();
        EXPECT_EQ(saved, false);
    }
    start.service->faults.load = AnchorFaults::Mode::fail;
    // A load fault shows at once as a refused request, not as an empty list delivered later.
    EXPECT_FALSE(start.service->LoadUnbound({anchor.GetUuid()}, 1, 0.0F, [](const auto&) {}));
}

TEST_F(LocalAnchorServiceTest, RefusedRequestNeverCompletes) {
    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    const Uuid uuid = start.SaveAt({1, 0, 1}).GetUuid();
    start.service->FailNext(AnchorFailure::requestRefused);
    int completions = 0;
    EXPECT_FALSE(start.service->LoadUnbound({uuid}, 1, 0.0F, [&](const auto&) { ++completions; }));
    // The request above took the armed refusal; this one is refused because it names no UUID.
    EXPECT_FALSE(start.service->LoadUnbound({}, 1, 0.0F, [&](const auto&) { ++completions; }));
    start.Frame();
    // A second frame gives a completion that comes late the chance to be counted.
    start.Frame();
    EXPECT_EQ(completions, 0);
    // The anchor still has its live handle, so this load finds nothing, but an accepted request
    // completes all the same.
    EXPECT_TRUE(start.service->LoadUnbound({uuid}, 1, 0.0F, [&](const auto&) { ++completions; }));
    start.Frame();
    EXPECT_EQ(completions, 1);
}

TEST_F(LocalAnchorServiceTest, UnreadableStoreFailsTheSaveAndIsLeftAsItIs) {
    const auto storePath = dataDir.Path() / LocalAnchorService::STORE_FILE_NAME;
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the service starts.
    std::ofstream(storePath) << "{\"anchors\": [ truncated";
    auto capture = std::make_shared<CaptureLogSink>();
    // Attached before the start, so that messages logged while the service is set up count towards
    // the single entry expected below.
    const ScopedLogSink attached(capture);

    Start start(dataDir.Path(), {{0, 0, 0}, 0});
    SpatialAnchor& anchor = start.CreateAt({1, 0, 1}, Quat::Identity());
    std::optional<bool> saved;
    start.service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) { saved = success; });
    start.Frame();
    EXPECT_EQ(saved, false);
    // Exactly one message for the whole run from start to save: the fault is reported once, as an
    // error that names the file.
    ASSERT_EQ(capture->Entries().size(), 1U);
    EXPECT_EQ(capture->Entries()[0].level, Log::Level::error);
    EXPECT_NE(capture->Entries()[0].text.find(storePath.string()), std::string::npos)
        << capture->Entries()[0].text;

    std::stringstream content;
    // Reads the file back as it stands. The failed save must not replace it with a store holding
    // just the new anchor, as that would destroy what the broken file still contains.
    content << std::ifstream(storePath).rdbuf();
    EXPECT_EQ(content.str(), "{\"anchors\": [ truncated");
}

}  // namespace
}  // namespace platform
