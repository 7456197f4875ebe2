/*
 * Drives a scene frame by frame and compares the order of component steps with an expected
 * journal. Recorder components append a tagged line as they are awakened, started, updated and
 * destroyed, and their hooks let a test change the scene from the middle of a frame. Scene::Tick
 * is given its frame length directly, so due times and fixed step counts can be worked out by
 * hand. Other tests cover systems added while stepping, the scaled clock, destruction with
 * handles, delayed calls, and searches in hierarchy order.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

/// Writes every lifecycle step it receives into a shared journal.
class Recorder : public Component {
public:
    // The journal is kept by reference and must outlive the component, so the tests declare it
    // before the Scene, which is then destroyed first.
    Recorder(std::vector<std::string>& journal, std::string tag) : journal(journal), tag(std::move(tag)) {}
    // Hooks may be set after AddComponent returns, since Start and Update first run in a later
    // Tick. An unset hook is skipped, because calling an empty std::function throws.
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onUpdate;
    int updates = 0;
    int fixedUpdates = 0;

protected:
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void Start() override {
        journal.push_back(tag + ".Start");
        if (onStart) {
            onStart(*this);
        }
    }
    void Update() override {
        // Counted before the hook runs, so a hook that tests `updates == 1` acts in the
        // component's first update.
        ++updates;
        journal.push_back(tag + ".Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    // Only counted and kept out of the journal, so expected journals don't depend on how many
    // fixed steps a frame holds.
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }

private:
    std::vector<std::string>& journal;
    std::string tag;
};

constexpr float FRAME = 0.02F;

TEST(SceneLifecycle, EveryCreationStepRunsBeforeAnyBeforeFirstFrameStep) {
    std::vector<std::string> journal;
    Scene scene;
    // Build holds back Awake until its callback has returned, which is why "built" comes ahead of
    // both Awake lines although the components were added earlier.
    scene.Build([&] {
        scene.CreateNode("a").AddComponent<Recorder>(journal, "a");
        scene.CreateNode("b").AddComponent<Recorder>(journal, "b");
        journal.push_back("built");
    });
    scene.Tick(FRAME);
    const std::vector<std::string> expected{"built",   "a.Awake",  "b.Awake", "a.Start",
                                            "b.Start", "a.Update", "b.Update"};
    EXPECT_EQ(journal, expected);
}

TEST(SceneLifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstUpdate) {
    std::vector<std::string> journal;
    Scene scene;
    auto& first = scene.CreateNode("a").AddComponent<Recorder>(journal, "a");
    // The check on the count keeps this to one added node; without it another would be created in
    // the second frame.
    first.onUpdate = [&](Recorder& self) {
        if (self.updates == 1) {
            scene.CreateNode("late").AddComponent<Recorder>(journal, "late");
        }
    };
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    // Outside Build, Awake runs inside AddComponent, so it follows a.Update directly. Start waits
    // for the next frame and runs there before any Update, even that of the older component.
    const std::vector<std::string> expected{"a.Awake",    "a.Start",  "a.Update",   "late.Awake",
                                            "late.Start", "a.Update", "late.Update"};
    EXPECT_EQ(journal, expected);
}

TEST(SceneLifecycle, InactiveAndDisabledComponentsGetNoFrameSteps) {
    std::vector<std::string> journal;
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    auto& child = scene.CreateNode("child", &parent).AddComponent<Recorder>(journal, "c");
    auto& other = scene.CreateNode("other").AddComponent<Recorder>(journal, "o");
    // Two separate reasons to be skipped: the child is active itself but has an inactive parent,
    // while the other component is switched off on an active node.
    parent.SetActive(false);
    other.SetEnabled(false);
    scene.Tick(FRAME);
    EXPECT_EQ(child.updates, 0);
    EXPECT_EQ(other.updates, 0);
    parent.SetActive(true);
    scene.Tick(FRAME);
    EXPECT_EQ(child.updates, 1);
}

TEST(SceneLifecycle, StepsPausedStoppedOrResumedDuringAFrameTakeEffectAtOnceInFrameOrder) {
    std::vector<std::string> journal;
    Scene scene;
    auto& a = scene.CreateNode("a").AddComponent<Recorder>(journal, "a");
    Node& bNode = scene.CreateNode("b");
    auto& b = bNode.AddComponent<Recorder>(journal, "b");
    auto& c = scene.CreateNode("c").AddComponent<Recorder>(journal, "c");
    // The first component updates before b and c, so what it changes here already decides whether
    // those two run in the same frame.
    a.onUpdate = [&](Recorder& self) {
        if (self.updates == 2) {
            c.PauseUpdates();
            bNode.SetActive(false);
        } else if (self.updates == 3) {
            c.ResumeUpdates();
            bNode.SetActive(true);
        }
    };
    // Clearing first makes the returned copy hold the steps of exactly one frame.
    const auto frame = [&] {
        journal.clear();
        scene.Tick(FRAME);
        return journal;
    };
    const std::vector<std::string> all{"a.Update", "b.Update", "c.Update"};
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update",
                                                 "c.Update"}));
    const int fixedBefore = c.fixedUpdates;
    // Second frame: a pauses c and deactivates b before their turn, leaving only its own update.
    EXPECT_EQ(frame(), std::vector<std::string>{"a.Update"});
    // Needs at least one fixed step to fall due within that single 0.02 s frame, at the scene's
    // default fixed step length.
    EXPECT_GT(c.fixedUpdates, fixedBefore) << "a paused frame step leaves the fixed steps going";
    // Third frame: both come back in the frame that resumed them and in their old places, not at
    // the end.
    EXPECT_EQ(frame(), all);

    // With b gone the steps close up; c still answers to its own pause.
    scene.Destroy(b);
    // Destroying a component between frames still lets it update once more; it is removed at the
    // end of that frame, so `b` must not be used afterwards.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "b.OnDestroy"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "c.Update"}));
    c.PauseUpdates();
    EXPECT_EQ(frame(), std::vector<std::string>{"a.Update"});
    EXPECT_TRUE(c.AreUpdatesPaused());
}

TEST(SceneLifecycle, AWaitingComponentStartsInTheFrameAfterItBecomesActiveAndEnabled) {
    // After idle frames, each way of becoming active and enabled: the component starts in the next frame.
    enum class Way { enable, activateAncestor, moveUnderActiveNode, enabledByAnotherStart };
    for (const Way way :
         {Way::enable, Way::activateAncestor, Way::moveUnderActiveNode, Way::enabledByAnotherStart}) {
        std::vector<std::string> journal;
        Scene scene;
        Node& hidden = scene.CreateNode("hidden");
        hidden.SetActive(false);
        auto& waiting = scene.CreateNode("waiting", &hidden).AddComponent<Recorder>(journal, "w");
        // These two ways lift the inactive ancestor and disable the component instead, so that
        // just one obstacle is left for the switch below to remove.
        if (way == Way::enable || way == Way::enabledByAnotherStart) {
            hidden.SetActive(true);
            waiting.SetEnabled(false);
        }
        scene.Tick(FRAME);
        scene.Tick(FRAME);
        switch (way) {
            case Way::enable:
                waiting.SetEnabled(true);
                break;
            case Way::activateAncestor:
                hidden.SetActive(true);
                break;
            case Way::moveUnderActiveNode:
                // The component is enabled all along; leaving the inactive ancestor for an active
                // one is the only change.
                waiting.GetNode().SetParent(&scene.CreateNode("shown"));
                break;
            case Way::enabledByAnotherStart:
                // The hook is set before the next Tick, so it enables the waiting component while
                // the scene is in the middle of running Start steps.
                scene.CreateNode("starter").AddComponent<Recorder>(journal, "s").onStart = [&](Recorder&) {
                    waiting.SetEnabled(true);
                };
                break;
        }
        scene.Tick(FRAME);
        scene.Tick(FRAME);
        // Exactly one Start guards against both a forgotten component and one queued twice. Two
        // frames were run, so a component enabled from another's Start may begin in either of
        // them.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "w.Start"), 1) << static_cast<int>(way);
        EXPECT_GE(waiting.updates, 1) << static_cast<int>(way);
    }
}

TEST(SceneLifecycle, TemplateCopyCreatesItsComponentsOnceTheTreeIsComplete) {
    std::vector<std::string> journal;
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    parent.SetPosition({10, 0, 0});
    // The builder fills in a root it is handed. Both Awake steps come after its last line, so a
    // component can already find the whole tree when it awakes.
    const Template asset{"thing", [&](Node& root) {
                             root.SetLocalPosition({0, 1, 0});
                             root.AddComponent<Recorder>(journal, "root");
                             scene.CreateNode("part", &root).AddComponent<Recorder>(journal, "part");
                             journal.push_back("tree complete");
                         }};
    Node& local = scene.Instantiate(asset, &parent);
    // The builder's local position (0, 1, 0) lands under the parent at (10, 0, 0), giving (10, 1,
    // 0).
    EXPECT_EQ(local.GetPosition(), Vec3(10, 1, 0));
    EXPECT_EQ(local.GetName(), "thing");
    const std::vector<std::string> expected{"tree complete", "root.Awake", "part.Awake"};
    EXPECT_EQ(journal, expected);

    // This overload takes a pose. The builder leaves z at 0, as does the parent, so the z of 3
    // must come from the argument; the quarter turn about up makes forward +x.
    Node& placed = scene.Instantiate(asset, {1, 2, 3}, Quat::AngleAxis(90, Vec3::Up()), &parent);
    EXPECT_EQ(placed.GetParent(), &parent);
    EXPECT_NEAR(placed.GetPosition().z, 3.0F, 1e-5F);
    EXPECT_NEAR(placed.Forward().x, 1.0F, 1e-5F);
}

TEST(SceneDestruction, NodeIsDestroyedAtTheEndOfTheFrameAndHandlesReadNone) {
    std::vector<std::string> journal;
    Scene scene;
    Node& node = scene.CreateNode("doomed");
    auto& comp = node.AddComponent<Recorder>(journal, "d");
    scene.CreateNode("child", &node).AddComponent<Recorder>(journal, "child");
    NodeHandle nodeHandle(node);
    Handle<Recorder> compHandle(comp);
    // The node is destroyed from within its own component's update, so it has to live on until the
    // frame ends for that call to return properly.
    comp.onUpdate = [&](Recorder&) { scene.Destroy(node); };
    scene.Tick(FRAME);
    // The plain references `node` and `comp` dangle from here on; only the handles may still be
    // asked, and they read as empty.
    EXPECT_FALSE(nodeHandle);
    EXPECT_FALSE(compHandle);
    EXPECT_EQ(compHandle.Get(), nullptr);
    // Destroying a node takes its children along, and the child's OnDestroy is the last one to
    // run.
    EXPECT_EQ(journal.back(), "child.OnDestroy");
    EXPECT_EQ(scene.FindNode("doomed"), nullptr);
    EXPECT_TRUE(scene.GetRoots().empty());
}

TEST(SceneDestruction, DelayedDestructionCountsScaledTime) {
    std::vector<std::string> journal;
    Scene scene;
    scene.SetTimeScale(2.0F);
    Node& node = scene.CreateNode("doomed");
    NodeHandle handle(node);
    scene.Destroy(node, 1.0F);  // one game second: half a real second at scale 2
    // 24 frames of 0.02 s at scale 2 make 0.96 s of game time, just short of the delay; the 25th
    // brings it to 1.00 s.
    for (int frame = 0; frame < 24; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_TRUE(handle) << "0.48 s of real time is 0.96 s of game time";
    scene.Tick(FRAME);
    EXPECT_FALSE(handle);
}

TEST(SceneDestruction, DestroyedComponentLeavesItsNode) {
    std::vector<std::string> journal;
    Scene scene;
    Node& node = scene.CreateNode("floor");
    auto& comp = node.AddComponent<Recorder>(journal, "r");
    Handle<Recorder> handle(comp);
    // After one frame 0.02 s have passed and the component still lives; five more make 0.12 s,
    // beyond the 0.1 s delay. The node itself stays.
    scene.Destroy(comp, 0.1F);
    scene.Tick(FRAME);
    EXPECT_TRUE(handle);
    for (int frame = 0; frame < 5; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_FALSE(handle);
    EXPECT_EQ(node.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene.FindNode("floor"), &node);
}

TEST(SceneDelayedCalls, RunByDueTimeAndCanBeCancelledByName) {
    std::vector<std::string> journal;
    Scene scene;
    auto& comp = scene.CreateNode("n").AddComponent<Recorder>(journal, "r");
    journal.clear();
    // Requested before "Early" but due after it, so the result shows ordering by due time and not
    // by request.
    comp.Invoke("Late", 0.1F, [&] { journal.push_back("Late"); });
    comp.Invoke("Early", 0.05F, [&] { journal.push_back("Early"); });
    comp.Invoke("Never", 0.05F, [&] { journal.push_back("Never"); });
    EXPECT_TRUE(comp.IsInvoking("Never"));
    comp.CancelInvoke("Never");
    EXPECT_FALSE(comp.IsInvoking("Never"));
    // Six frames reach 0.12 s, past all three due times, so a cancelled call would have shown
    // itself.
    for (int frame = 0; frame < 6; ++frame) {
        scene.Tick(FRAME);
    }
    std::erase(journal, "r.Update");
    std::erase(journal, "r.Start");
    const std::vector<std::string> expected{"Early", "Late"};
    EXPECT_EQ(journal, expected);
}

TEST(SceneDelayedCalls, DroppedWhenTheOwnerIsDestroyed) {
    std::vector<std::string> journal;
    Scene scene;
    Node& node = scene.CreateNode("n");
    auto& comp = node.AddComponent<Recorder>(journal, "r");
    bool ran = false;
    comp.Invoke("Op", 0.1F, [&] { ran = true; });
    // The owner goes at the end of the first frame, at 0.02 s; the ten frames run to 0.2 s, well
    // past the call's due time of 0.1 s.
    scene.Destroy(node);
    for (int frame = 0; frame < 10; ++frame) {
        scene.Tick(FRAME);
    }
    EXPECT_FALSE(ran);
}

/// Counts its steps; the first of each kind adds a system that only counts.
struct CountingSystem : SceneSystem {
    int frameSteps = 0;
    int fixedSteps = 0;
    void FrameStep(Scene& /*scene*/) override { ++frameSteps; }
    void FixedStep(Scene& /*scene*/) override { ++fixedSteps; }
};
// Distinct types, because systems are looked up by type: the one added in a frame step and the one
// added in a fixed step can be checked separately.
struct AddedInAFrameStep : CountingSystem {};
struct AddedInAFixedStep : CountingSystem {};
// Adds to the scene's systems while the scene is stepping through them, which must neither skip
// nor repeat a system that is already there.
struct AddingSystem : CountingSystem {
    void FrameStep(Scene& scene) override {
        CountingSystem::FrameStep(scene);
        (void)scene.GetOrAddSystem<AddedInAFrameStep>();
    }
    void FixedStep(Scene& scene) override {
        CountingSystem::FixedStep(scene);
        (void)scene.GetOrAddSystem<AddedInAFixedStep>();
    }
};

TEST(SceneSystems, ASystemAddedDuringAStepIsSteppedFromThenOn) {
    Scene scene;
    // With equal lengths a frame has room for one fixed step, so the fixed counts can be compared
    // with the three frames.
    scene.SetFixedDeltaTime(FRAME);
    scene.AddSystem<AddingSystem>();
    scene.AddSystem<CountingSystem>();  // stepped after the one that adds
    for (int i = 0; i < 3; ++i) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(scene.GetSystem<AddingSystem>()->frameSteps, 3);
    EXPECT_EQ(scene.GetSystem<CountingSystem>()->frameSteps, 3);
    ASSERT_NE(scene.GetSystem<AddedInAFrameStep>(), nullptr);
    // Added in the first of three frames, it gets at least the two that follow; whether it also
    // joins the step that added it is left open.
    EXPECT_GE(scene.GetSystem<AddedInAFrameStep>()->frameSteps, 2);
    ASSERT_NE(scene.GetSystem<AddedInAFixedStep>(), nullptr);
    EXPECT_GE(scene.GetSystem<AddedInAFixedStep>()->fixedSteps, 2);
}

TEST(SceneClock, FixedStepsCatchUpWithScaledTime) {
    std::vector<std::string> journal;
    Scene scene;
    scene.SetFixedDeltaTime(0.01F);
    auto& comp = scene.CreateNode("n").AddComponent<Recorder>(journal, "r");
    scene.Tick(0.05F);
    EXPECT_EQ(comp.fixedUpdates, 5);
    scene.SetTimeScale(0.5F);
    // 0.04 s of real time at scale 0.5 is 0.02 s of game time, which adds two fixed steps of 0.01
    // s to the first five. Game time is then 0.05 + 0.02, unscaled time 0.05 + 0.04.
    scene.Tick(0.04F);
    EXPECT_EQ(comp.fixedUpdates, 7);
    EXPECT_FLOAT_EQ(scene.GetFrameTime(), 0.02F);
    EXPECT_FLOAT_EQ(scene.GetTime(), 0.07F);
    EXPECT_FLOAT_EQ(scene.GetUnscaledTime(), 0.09F);
}

TEST(SceneClock, FixedFrameTimeRunsAreRepeatable) {
    auto run = [] {
        Scene scene;
        for (int frame = 0; frame < 1000; ++frame) {
            scene.Tick(1.0F / 72.0F);
        }
        return scene.GetTime();
    };
    // Compared exactly on purpose: 1/72 is not exact in binary and rounding builds up over the
    // frames, but equal inputs must build it up identically.
    EXPECT_EQ(run(), run());
}

TEST(SceneApplication, QuitIsRequested) {
    Scene scene;
    EXPECT_FALSE(scene.IsQuitRequested());
    // Quit only records the request; the scene remains usable and its owner reads the flag.
    scene.Quit();
    EXPECT_TRUE(scene.IsQuitRequested());
}

TEST(SceneSearch, ComponentsInHierarchyOrderWithAndWithoutInactiveNodes) {
    std::vector<std::string> journal;
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& a = scene.CreateNode("a", &root);
    Node& a1 = scene.CreateNode("a1", &a);
    Node& b = scene.CreateNode("b", &root);
    // Added in another order than the hierarchy's (a1 and b before a), so the expected lists prove
    // that results follow the tree, parent before children.
    auto& cRoot = root.AddComponent<Recorder>(journal, "root");
    auto& cA1 = a1.AddComponent<Recorder>(journal, "a1");
    auto& cB = b.AddComponent<Recorder>(journal, "b");
    auto& cA = a.AddComponent<Recorder>(journal, "a");
    // Hides a1 as well, which is still active itself but lies below a.
    a.SetActive(false);

    const std::vector<Recorder*> all{&cRoot, &cA, &cA1, &cB};
    const std::vector<Recorder*> active{&cRoot, &cB};
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true), all);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(false), active);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(false), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(true), &cA);
    EXPECT_EQ(scene.FindComponents<Recorder>(true), all);
    EXPECT_EQ(a1.GetComponentInParent<Recorder>(), &cA1);
    EXPECT_EQ(scene.FindNode("a1"), nullptr) << "only active nodes are found by name";
    // A path is followed step by step from the root, while a bare name is also found deeper down;
    // unlike FindNode, both reach nodes that are inactive.
    EXPECT_EQ(root.FindChild("a/a1"), &a1);
    EXPECT_EQ(root.FindChild("a1"), &a1);
}

TEST(Scene, FindNodeGivesTheFirstActiveNodeOfThatNameInHierarchyOrder) {
    for (const int extra : {0, 20}) {  // few of the name, and many (another way of looking)
        Scene scene;
        Node& first = scene.CreateNode("first");
        Node& second = scene.CreateNode("second");
        Node& late = scene.CreateNode("x", &first);  // made last of the three, but first in hierarchy order
        Node& early = scene.CreateNode("x", &second);
        // The extra nodes come after `early` below `second`, so they change how many share the
        // name but not which is first.
        for (int i = 0; i < extra; ++i) {
            scene.CreateNode("x", &second);
        }
        EXPECT_EQ(scene.FindNode("x"), &late) << extra;
        // An inactive ancestor takes `late` out of the search, though the node itself is still
        // active.
        first.SetActive(false);
        EXPECT_EQ(scene.FindNode("x"), &early) << extra;
        first.SetActive(true);
        late.SetName("renamed");
        EXPECT_EQ(scene.FindNode("x"), &early) << extra;
        EXPECT_EQ(scene.FindNode("renamed"), &late) << extra;
        early.SetParent(&first);  // now after `late` below `first`, still before `second`'s nodes
        late.SetName("x");
        EXPECT_EQ(scene.FindNode("x"), &late) << extra;
        // Takes effect within the call, without a Tick; `late` dangles afterwards, and neither of
        // the names it has had may still lead to it.
        scene.DestroyImmediate(late);
        EXPECT_EQ(scene.FindNode("x"), &early) << extra;
        EXPECT_EQ(scene.FindNode("renamed"), nullptr) << extra;
    }
}

}  // namespace
}  // namespace platform
