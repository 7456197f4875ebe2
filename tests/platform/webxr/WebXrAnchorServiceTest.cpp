/*
 * Runs the WebXR anchor service against a fake browser that queues its answers until the test
 * gives it a turn. Session::Frame ticks the scene first; FakeBrowser::Answer then runs the queued
 * answers and reports the tracked poses to the service. A request made during a tick is therefore
 * answered in the same frame, while the service may need the next tick to act on it, which is why
 * the tests often step two frames. The browser outlives its sessions, so an anchor stored in one
 * can be found in another.
 */
#include "platform/webxr/WebXrAnchorService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/anchors/SpatialAnchorSystem.h"
#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float FRAME = 1.0F / 72.0F;

/// The browser's side: anchors made at a pose, kept under UUID handles that outlive a session, and the
/// answers given when the test says (a later turn of the browser).
struct FakeBrowser {
    std::map<std::string, WebXrPoseData> stored;     // persistent handle -> pose
    std::map<std::uint64_t, WebXrPoseData> tracked;  // the service's id -> pose
    // Each answer reaches the service through the session's pointer, so it has to run while that
    // session is alive.
    std::vector<std::function<void()>> answers;
    int made = 0;

    // Takes the address of the session's pointer because the page is built before the service that
    // receives it. The pointer is read when an answer runs, and by then it is set.
    WebXrAnchorPage Page(WebXrAnchorService** service) {
        WebXrAnchorPage page;
        page.create = [this, service](std::uint64_t id, const WebXrPoseData& pose) {
            // Counting from 10 adds two digits to the ten of the last group, which makes the
            // twelve that a UUID needs. The count rises when an anchor is asked for, not when it
            // is made.
            const std::string handle = "0f8fad5b-d9cb-469f-a165-7086772895" + std::to_string(10 + made++);
            // The id, pose and handle are copied into the answer, since the call that passed them
            // is over when it runs.
            answers.push_back([this, service, id, pose, handle] {
                stored[handle] = pose;
                tracked[id] = pose;
                (*service)->OnAnchorMade(id, handle);
            });
        };
        page.restore = [this, service](std::uint64_t id, const std::string& handle) {
            answers.push_back([this, service, id, handle] {
                // An unknown handle is still answered, with an empty handle and no tracked pose,
                // so the service learns of the failure instead of waiting.
                const bool known = stored.count(handle) != 0;
                if (known) {
                    tracked[id] = stored[handle];
                }
                (*service)->OnAnchorMade(id, known ? handle : "");
            });
        };
        // Success means the handle was stored until this answer ran; a second erase of it reports
        // false. The tracked pose stays until the service releases the id.
        page.erase = [this, service](const std::string& handle) {
            answers.push_back(
                [this, service, handle] { (*service)->OnAnchorDeleted(handle, stored.erase(handle) == 1); });
        };
        // Takes effect at once and leaves the stored handle alone: letting go of an anchor in a
        // session is not the same as erasing it.
        page.release = [this](std::uint64_t id) { tracked.erase(id); };
        page.persistentHandles = [this] {
            std::vector<std::string> handles;
            for (const auto& entry : stored) {
                handles.push_back(entry.first);
            }
            return handles;
        };
        return page;
    }
    /// The browser's turn: answers, then each tracked anchor's pose, as the page reports it.
    void Answer(WebXrAnchorService& service) {
        std::vector<std::function<void()>> now;
        // An answer may lead the service to ask for more. The swap puts such requests in an empty
        // queue for the next turn and keeps the vector being walked from growing.
        now.swap(answers);
        for (const auto& answer : now) {
            answer();
        }
        // Poses follow the answers, so an anchor made in this turn already gets its pose in it.
        for (const auto& [id, pose] : tracked) {
            service.OnAnchorPose(id, pose);
        }
    }
};

/// One session of the page: a scene with the WebXR anchor service over the (lasting) browser.
struct Session {
    Scene scene;
    // Does not own the service; the ownership passes to the anchor system in the constructor.
    WebXrAnchorService* service = nullptr;
    FakeBrowser& browser;

    explicit Session(FakeBrowser& browser) : browser(browser) {
        auto owned = std::make_unique<WebXrAnchorService>(scene, browser.Page(&service));
        // The plain pointer has to be taken before the move gives the service away.
        service = owned.get();
        SpatialAnchorSystem::Install(scene, std::move(owned));
    }
    /// A frame, then the browser's turn.
    void Frame() {
        scene.Tick(FRAME);
        browser.Answer(*service);
    }
};

TEST(WebXrAnchorService, ASavedAnchorIsTheBrowsersAndComesBackWhereItWasInALaterSession) {
    FakeBrowser browser;
    Uuid uuid;
    {
        Session first(browser);
        Node& node = first.scene.CreateNode("anchored");
        node.SetPosition({1.0F, 0.0F, 2.0F});
        SpatialAnchor& anchor = first.service->CreateAnchor(node);
        first.Frame();  // asked for in this frame, made in the browser's turn
        first.Frame();
        ASSERT_EQ(anchor.GetState(), SpatialAnchor::State::created);
        uuid = anchor.GetUuid();
        ASSERT_EQ(browser.stored.count(uuid.ToString()), 1U) << "the anchor's UUID is its persistent handle";
        // The z axes run in opposite directions, so the node at z = 2 is stored at -2 and has to
        // come back as 2 in the second session.
        const WebXrPoseData& made = browser.stored[uuid.ToString()];
        EXPECT_FLOAT_EQ(made.pz, -2.0F);  // asked for in WebXR's axes
        bool saved = false;
        first.service->Save(
            anchor, [&](SpatialAnchor*, const Uuid& id, bool success) { saved = success && id == uuid; });
        first.Frame();
        EXPECT_TRUE(saved);
    }
    EXPECT_EQ(browser.stored.count(uuid.ToString()), 1U) << "a saved anchor stays when its session ends";

    Session second(browser);
    std::vector<UnboundAnchor> found;
    // The generated UUID is stored nowhere. One anchor found for two asked shows that an unknown
    // one is left out and does not fail the load.
    ASSERT_TRUE(second.service->LoadUnbound({uuid, Uuid::Generate()}, 5, 0.0F,
                                            [&](const auto& anchors) { found = anchors; }));
    second.Frame();
    ASSERT_EQ(found.size(), 1U);
    // Finding an anchor does not place it: there is no pose until Localize has had it restored and
    // tracked.
    EXPECT_FALSE(second.service->GetPose(found[0]).has_value());
    bool localized = false;
    second.service->Localize(found[0], 0.0F,
                             [&](const UnboundAnchor&, bool success) { localized = success; });
    second.Frame();
    second.Frame();
    ASSERT_TRUE(localized);
    const auto pose = second.service->GetPose(found[0]);
    ASSERT_TRUE(pose.has_value());
    EXPECT_FLOAT_EQ(pose->position.x, 1.0F);
    EXPECT_FLOAT_EQ(pose->position.z, 2.0F);

    Node& node = second.scene.CreateNode("saveLoadParent");
    SpatialAnchor& handle = second.service->CreateAnchor(node);
    // Bound before a frame has run, so the handle takes over the found anchor before it can ask
    // for one of its own. The browser's count therefore stays at the 1 from the first session.
    ASSERT_TRUE(second.service->Bind(found[0], handle));
    EXPECT_EQ(handle.GetUuid(), uuid);
    EXPECT_EQ(handle.GetState(), SpatialAnchor::State::bound);
    second.Frame();
    second.Frame();
    EXPECT_EQ(browser.made, 1) << "a bound handle makes no new anchor";
}

TEST(WebXrAnchorService, AnAnchorThatGoesUnsavedLeavesNothingInTheBrowser) {
    FakeBrowser browser;
    Session session(browser);
    Node& node = session.scene.CreateNode("anchored");
    SpatialAnchor& anchor = session.service->CreateAnchor(node);
    session.Frame();
    session.Frame();
    ASSERT_EQ(browser.stored.size(), 1U);
    // The browser stores an anchor as soon as it is made, saved or not. Destroying an unsaved
    // handle must therefore erase the stored entry as well as release the tracked id.
    session.service->DestroyHandle(anchor);
    session.Frame();
    session.Frame();
    EXPECT_TRUE(browser.stored.empty());
    EXPECT_TRUE(browser.tracked.empty());
}

TEST(WebXrAnchorService, EraseRemovesTheStoredAnchorAndItIsNoLongerFound) {
    FakeBrowser browser;
    Session session(browser);
    Node& node = session.scene.CreateNode("anchored");
    SpatialAnchor& anchor = session.service->CreateAnchor(node);
    session.Frame();
    session.Frame();
    const Uuid uuid = anchor.GetUuid();
    int calls = 0;
    bool erased = false;
    session.service->Erase(anchor, [&](SpatialAnchor*, const Uuid& id, bool success) {
        ++calls;
        erased = success && id == uuid;
    });
    EXPECT_EQ(calls, 0) << "never inside the call";
    session.Frame();
    session.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(erased);
    // Starts with one entry, so an empty list at the end proves that the callback ran with nothing
    // found.
    std::vector<UnboundAnchor> found{UnboundAnchor(1, uuid)};
    ASSERT_TRUE(session.service->LoadUnbound({uuid}, 1, 0.0F, [&](const auto& anchors) { found = anchors; }));
    session.Frame();
    EXPECT_TRUE(found.empty());
}

TEST(WebXrAnchorService, InjectedFaultsFailTheirRequests) {
    FakeBrowser browser;
    Session session(browser);
    // Set before the first tick, in which the anchor would be asked for.
    session.service->faults.create = AnchorFaults::Mode::fail;
    Node& node = session.scene.CreateNode("anchored");
    SpatialAnchor& anchor = session.service->CreateAnchor(node);
    session.Frame();
    session.Frame();
    EXPECT_EQ(anchor.GetState(), SpatialAnchor::State::pending);
    // Starts as true, so that just a callback reporting failure can turn it false.
    bool saved = true;
    session.service->Save(anchor, [&](SpatialAnchor*, const Uuid&, bool success) { saved = success; });
    session.Frame();
    EXPECT_FALSE(saved);
    session.service->faults.load = AnchorFaults::Mode::fail;
    // Unlike the failed save, which is reported through its callback, a failed load is refused by
    // the return value and its callback must not run.
    EXPECT_FALSE(
        session.service->LoadUnbound({Uuid::Generate()}, 1, 0.0F, [](const auto&) { ADD_FAILURE(); }));
}

}  // namespace
}  // namespace platform
