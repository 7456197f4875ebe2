/*
 * Draws small scenes into an offscreen picture and checks the pixels that come back. Some checks
 * expect a known colour at a known place; others compare two pictures of one scene made by
 * different routes, such as a long-used renderer against a new one, or skinned meshes against
 * baked ones. One target serves the whole suite, while a test gets its own renderer and its own
 * scene with a camera at eye height looking along +z. A test fills the scene, draws it, and must
 * take its copy of the pixels before anything else is drawn, because the next drawing goes to the
 * same target.
 */
#include "gfx/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gfx/GfxUnavailableError.h"
#include "gfx/OffscreenTarget.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace gfx {
namespace {

using platform::Material;
using platform::Node;
using platform::Quat;
using platform::Rgba;
using platform::Scene;
using platform::Vec3;

// The pixel limits below scale with the picture: its 160 x 120 = 19200 pixels make `WIDTH * HEIGHT
// / 200` 96 pixels and `WIDTH * HEIGHT / 50` 384.
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
// About ten steps of a channel stored as 0..255 (0.04 * 255 = 10.2). `DifferingPixels` takes its
// tolerance in those steps instead.
constexpr float TOLERANCE = 0.04F;  // colour channels, 0..1
// Mostly blue, and far from the colours the tests look for, so a pixel near it shows that nothing
// was drawn there.
const Rgba BACKGROUND{0.1F, 0.2F, 0.9F, 1.0F};

// Unlit unless asked otherwise, so that the drawn pixel can be compared with `color` itself,
// whatever the light settings are.
std::shared_ptr<Material> MakeMaterial(Rgba color, Material::Kind kind = Material::Kind::opaque,
                                       bool lit = false) {
    return std::make_shared<Material>(Material{"test", color, kind, lit});
}

/// Pixels of two pictures of one size whose colour differs by more than `tolerance` in a channel.
int DifferingPixels(const RgbaImage& a, const RgbaImage& b, int tolerance) {
    int differing = 0;
    // Four bytes make one pixel. The loop ends with the shorter picture, so a difference in size
    // is not reported here.
    for (std::size_t p = 0; p + 3 < a.pixels.size() && p + 3 < b.pixels.size(); p += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c) {
            // The fourth byte, alpha, is not compared. The limit itself still counts as equal: at
            // a tolerance of 12, 200 against 188 is the same and 200 against 187 differs. A
            // tolerance of 0 counts any change.
            differs = differs || std::abs(int{a.pixels[p + c]} - int{b.pixels[p + c]}) > tolerance;
        }
        differing += differs ? 1 : 0;
    }
    return differing;
}

::testing::AssertionResult ColorNear(const Rgba& actual, const Rgba& expected, float tolerance = TOLERANCE) {
    // Alpha is left out here too, so expected colours may omit it. With the default tolerance a
    // channel expected at 0.8 may lie between 0.76 and 0.84.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not near ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

/// Draws with one offscreen target for the whole suite; skips when the machine has no EGL display.
class SceneRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            target = std::make_unique<OffscreenTarget>(WIDTH, HEIGHT);
        } catch (const GfxUnavailableError& error) {
            // `target` stays null after this, which is what `SetUp` tests for. Only this error
            // leads to a skip; another kind of exception is not caught here.
            skipReason = error.what();
        }
    }
    // The target is static, so without this it would live on until the program's static objects
    // are destroyed.
    static void TearDownTestSuite() { target.reset(); }

    void SetUp() override {
        if (target == nullptr) {
            // The macro returns from `SetUp`, leaving `renderer` null; GoogleTest then does not
            // run the test's body, which would use it.
            GTEST_SKIP() << "no offscreen drawing on this machine: " << skipReason;
        }
        renderer = std::make_unique<SceneRenderer>(*target);
        renderer->clearColor = BACKGROUND;
        renderer->lightDirection = {0.0F, 0.0F, 1.0F};  // along the view: faces turned to the eye get it all
        // Ambient and light add up to 1, so a lit face turned straight to the light keeps its
        // material's colour, and a face edge-on to it keeps 0.2 of it. The grey floor of 0.5
        // therefore shows as 0.1.
        renderer->ambientColor = {0.2F, 0.2F, 0.2F, 1.0F};
        renderer->lightColor = {0.8F, 0.8F, 0.8F, 1.0F};
        Node& head = scene.CreateNode("Head");
        // The camera is not turned, so things at x = 0 and y = 1.6 appear at the middle of the
        // picture, which many tests sample.
        head.SetPosition({0.0F, 1.6F, 0.0F});
        head.AddComponent<platform::Camera>();
    }

    // Takes the mesh by value, so the node gets its own copy and one mesh can be passed for
    // several nodes. The returned node lets the caller turn, scale or hide it before drawing.
    Node& AddMesh(const std::string& name, platform::Mesh mesh, const Vec3& position,
                  std::shared_ptr<Material> material, Node* parent = nullptr) {
        Node& node = scene.CreateNode(name, parent);
        node.SetPosition(position);
        node.AddComponent<platform::MeshFilter>().SetMesh(std::move(mesh));
        node.AddComponent<platform::MeshRenderer>().SetSharedMaterial(std::move(material));
        return node;
    }

    // The result is a picture of its own, not a view of the target, so tests can hold several and
    // compare them after later drawings.
    RgbaImage Draw() {
        renderer->Render(scene);
        return target->ReadPixels();
    }

    // Looks up where a world point falls, without regard to what stands in front of it. Callers
    // therefore name a point on the surface they expect to see, such as a box's near face.
    Rgba PixelAt(const RgbaImage& image, const Vec3& world) const {
        const std::optional<platform::Vec2> pixel = renderer->WorldToPixel(world);
        EXPECT_TRUE(pixel.has_value());
        // A point without a pixel has already failed the expectation above; the empty colour only
        // lets the test go on without reading an empty optional.
        return pixel ? image.At(static_cast<int>(pixel->x), static_cast<int>(pixel->y)) : Rgba{};
    }

    static inline std::unique_ptr<OffscreenTarget> target;
    static inline std::string skipReason;
    // Declared before the renderer and so destroyed after it.
    Scene scene;
    std::unique_ptr<SceneRenderer> renderer;
};

TEST_F(SceneRendererTest, DrawsTheLitBoxAheadTheLineOnTheRightTheTrailOnTheLeftAndBackgroundElsewhere) {
    Node& floor = AddMesh("Floor", platform::MakeQuadMesh(10.0F, 10.0F), {0.0F, 0.0F, 4.0F},
                          MakeMaterial({0.5F, 0.5F, 0.5F}, Material::Kind::opaque, true));
    floor.SetRotation(Quat::Euler(90.0F, 0.0F, 0.0F));  // its front turned up
    AddMesh("Box", platform::MakeBoxMesh(), {0.0F, 1.6F, 3.0F},
            MakeMaterial({0.8F, 0.1F, 0.1F}, Material::Kind::opaque, true));
    Node& lineNode = scene.CreateNode("Line");
    auto& line = lineNode.AddComponent<platform::LineRenderer>();
    line.width = 0.06F;
    line.SetPositions({{1.2F, 1.0F, 3.0F}, {1.2F, 2.2F, 3.0F}});
    line.SetSharedMaterial(MakeMaterial({0.1F, 0.9F, 0.1F}));
    Node& trailNode = scene.CreateNode("Trail");
    auto& trail = trailNode.AddComponent<platform::TrailRenderer>();
    // The ribbon consists of just the two points added by hand; the scene is never ticked in this
    // test.
    trail.emitting = false;
    trail.width = 0.06F;
    trail.AddPosition({-1.2F, 1.0F, 3.0F});
    trail.AddPosition({-1.2F, 2.2F, 3.0F});
    trail.SetSharedMaterial(MakeMaterial({0.9F, 0.1F, 0.9F}));

    const RgbaImage image = Draw();

    // The box straight ahead fills the centre; its near face is turned to the light.
    EXPECT_TRUE(ColorNear(image.At(WIDTH / 2, HEIGHT / 2), {0.8F, 0.1F, 0.1F}));
    // Above the horizon: background; below: the floor, edge-on to the light, so only ambient.
    EXPECT_TRUE(ColorNear(image.At(3, 3), BACKGROUND, 0.005F));
    EXPECT_TRUE(ColorNear(image.At(WIDTH / 2, HEIGHT - 3), {0.1F, 0.1F, 0.1F}));
    // The line at +x is in the right half and the trail at -x in the left half of the middle row.
    int lineColumn = -1;
    // -1 means not found. If several columns match, the scan keeps the rightmost one.
    int trailColumn = -1;
    for (int x = 0; x < WIDTH; ++x) {
        const Rgba c = image.At(x, HEIGHT / 2);
        lineColumn = ColorNear(c, {0.1F, 0.9F, 0.1F}) ? x : lineColumn;
        trailColumn = ColorNear(c, {0.9F, 0.1F, 0.9F}) ? x : trailColumn;
    }
    EXPECT_GT(lineColumn, WIDTH / 2);
    // Needed beside the next check, which a missing trail at -1 would pass. The line needs no such
    // check, since -1 already fails to exceed 80.
    EXPECT_GE(trailColumn, 0);
    EXPECT_LT(trailColumn, WIDTH / 2);

    // The saved file holds the same picture.
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "scene_renderer_box.png";
    // Nothing is drawn between `Draw` and this call, so the target still holds the picture in
    // `image`.
    target->SavePng(file);
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument makes stb_image return four channels whatever the file holds, so the bytes
    // line up with `image.pixels`. The size has to be asserted before the comparison, which reads
    // as many bytes from `png` as `image` has.
    stbi_uc* png = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(width, WIDTH);
    ASSERT_EQ(height, HEIGHT);
    EXPECT_TRUE(std::equal(png, png + image.pixels.size(), image.pixels.begin()));
    stbi_image_free(png);
}

TEST_F(SceneRendererTest, BlendsTransparentThingsFarthestFirstOverOpaqueOnes) {
    // Hierarchy order near to far, the opposite of the drawing order needed.
    AddMesh("Near", platform::MakeQuadMesh(), {0.0F, 1.6F, 2.0F},
            MakeMaterial({0.0F, 0.0F, 1.0F, 0.5F}, Material::Kind::transparent));
    AddMesh("Far", platform::MakeQuadMesh(), {0.0F, 1.6F, 2.5F},
            MakeMaterial({1.0F, 0.0F, 0.0F, 0.5F}, Material::Kind::transparent));
    AddMesh("Wall", platform::MakeBoxMesh(), {0.0F, 1.6F, 4.0F}, MakeMaterial({0.0F, 1.0F, 0.0F}));
    renderer->clearColor = {0.0F, 0.0F, 0.0F, 1.0F};

    // At the centre, green (0, 1, 0) becomes (0.5, 0.5, 0) under the half red and (0.25, 0.25,
    // 0.5) under the half blue. Blending in hierarchy order would end at (0.5, 0.25, 0.25)
    // instead, so the expected colour tells the two orders apart.
    const RgbaImage image = Draw();

    // The wall, then half of the far red over it, then half of the near blue over that.
    EXPECT_TRUE(ColorNear(image.At(WIDTH / 2, HEIGHT / 2), {0.25F, 0.25F, 0.5F}));
}

TEST_F(SceneRendererTest, DrawsWidgetsInTheirNodesPlaneWithTextOnTop) {
    Node& panel = scene.CreateNode("Panel");
    panel.SetPosition({0.0F, 1.6F, 2.0F});
    panel.SetLocalScale({0.001F, 0.001F, 0.001F});  // a layout unit is a millimetre
    auto& background = panel.AddComponent<platform::Image>();
    // At a millimetre a unit the panel is 0.8 m by 0.4 m around its node: x from -0.4 to 0.4 and y
    // from 1.4 to 1.8. The sample points below are chosen from these bounds.
    background.size = {800.0F, 400.0F};
    background.color = {1.0F, 0.9F, 0.1F, 1.0F};
    Node& textNode = scene.CreateNode("Text", &panel);
    auto& label = textNode.AddComponent<platform::TextLabel>();
    label.size = {800.0F, 400.0F};
    label.fontSize = 250.0F;
    label.text = "EXIT";
    label.color = {0.0F, 0.0F, 0.0F, 1.0F};
    // An opaque box in front hides the panel's right end.
    AddMesh("Box", platform::MakeBoxMesh({0.1F, 0.1F, 0.1F}), {0.33F, 1.6F, 1.5F},
            MakeMaterial({0.0F, 0.0F, 0.0F}));

    // A toggle below the panel, drawn on and off: the parts of one widget all show.
    Node& toggleNode = scene.CreateNode("Toggle");
    toggleNode.SetPosition({0.0F, 1.2F, 2.0F});
    toggleNode.SetLocalScale({0.001F, 0.001F, 0.001F});
    auto& toggle = toggleNode.AddComponent<platform::Toggle>();
    toggle.size = {200.0F, 200.0F};
    // The check box is 0.8 * 200 = 160 units wide and starts at -100, so its centre lies at -20;
    // moving the toggle by 20 puts it on the node, where the pixel is sampled.
    toggle.anchoredPosition = {
        20.0F, 0.0F};  // its check box (0.8 of the height, at the left end) is centred on the node
    toggle.SetIsOnWithoutNotify(true);

    // Taken with the toggle on, and kept for the panel and text checks further down; the second
    // drawing is used only for the toggle's off state.
    const RgbaImage image = Draw();
    const Rgba toggleOn = PixelAt(image, {0.0F, 1.2F, 2.0F});
    toggle.SetIsOnWithoutNotify(false);
    const Rgba toggleOff = PixelAt(Draw(), {0.0F, 1.2F, 2.0F});
    // The mark has to change the pixel, and with the mark gone the box behind it must still show
    // against the background.
    EXPECT_FALSE(ColorNear(toggleOn, toggleOff, 0.2F));
    EXPECT_FALSE(ColorNear(toggleOff, BACKGROUND, 0.2F));

    const Rgba yellow{1.0F, 0.9F, 0.1F};
    EXPECT_TRUE(ColorNear(PixelAt(image, {-0.37F, 1.45F, 2.0F}), yellow));    // inside, clear of the text
    EXPECT_TRUE(ColorNear(PixelAt(image, {-0.5F, 1.6F, 2.0F}), BACKGROUND));  // beside the panel
    EXPECT_TRUE(ColorNear(PixelAt(image, {0.33F, 1.6F, 1.5F}), {0.0F, 0.0F, 0.0F}));
    // The text draws dark glyphs over the panel's middle, not over its margins.
    const auto darkPixels = [&](const Vec3& from, const Vec3& to) {
        // `from` is the lower left corner and `to` the upper right. Pixel rows count downwards, so
        // `b` has the smaller y and the outer loop runs from `b.y` to `a.y`. Both corners must be
        // in view, as the optionals are read unchecked.
        const platform::Vec2 a = *renderer->WorldToPixel(from);
        const platform::Vec2 b = *renderer->WorldToPixel(to);
        int count = 0;
        for (int y = static_cast<int>(b.y); y <= static_cast<int>(a.y); ++y) {
            for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); ++x) {
                // Red alone separates the black text (0) from the yellow panel (1). The
                // background's red of 0.1 would count as dark too, so the rectangle must stay
                // within the panel.
                count += image.At(x, y).r < 0.5F ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(darkPixels({-0.15F, 1.55F, 2.0F}, {0.15F, 1.65F, 2.0F}), 10);
    EXPECT_EQ(darkPixels({-0.38F, 1.42F, 2.0F}, {-0.3F, 1.48F, 2.0F}), 0);
}

TEST_F(SceneRendererTest, SkinnedMeshFollowsItsBone) {
    Node& figure = scene.CreateNode("Figure");
    figure.SetPosition({0.0F, 1.6F, 3.0F});
    Node& bone = scene.CreateNode("Bone", &figure);
    auto mesh = std::make_shared<platform::Mesh>(platform::MakeBoxMesh({0.5F, 0.5F, 0.5F}));
    // One entry per vertex, giving its whole weight to bone 0, the first in the list passed to
    // `SetBones`.
    auto weights = std::make_shared<std::vector<platform::BoneWeight>>(mesh->vertices.size(),
                                                                       platform::BoneWeight::Single(0));
    auto& skin = figure.AddComponent<platform::SkinnedMeshRenderer>();
    skin.SetSharedMesh(mesh);
    skin.SetBoneWeights(weights);
    skin.SetBones({platform::NodeHandle(bone)});
    // Has to follow `SetBones` and come before the bone is moved: the bones' present placement
    // becomes the one in which the mesh keeps its own shape.
    skin.RecordBindPoses();
    skin.SetSharedMaterial(MakeMaterial({0.9F, 0.6F, 0.1F}));

    EXPECT_TRUE(ColorNear(Draw().At(WIDTH / 2, HEIGHT / 2), {0.9F, 0.6F, 0.1F}));

    bone.SetLocalPosition({0.8F, 0.0F, 0.0F});
    const RgbaImage moved = Draw();
    // The box is 0.5 m wide, so moving its bone by 0.8 m puts it between x = 0.55 and 1.05 and
    // leaves the middle free. Its near face stays at z = 3 - 0.25 = 2.75, the depth sampled next.
    EXPECT_TRUE(ColorNear(moved.At(WIDTH / 2, HEIGHT / 2), BACKGROUND));
    EXPECT_TRUE(ColorNear(PixelAt(moved, {0.8F, 1.6F, 2.75F}), {0.9F, 0.6F, 0.1F}));

    // With its only bone gone the mesh keeps its rest shape, in its node's place.
    scene.DestroyImmediate(bone);
    const RgbaImage boneless = Draw();
    EXPECT_TRUE(ColorNear(boneless.At(WIDTH / 2, HEIGHT / 2), {0.9F, 0.6F, 0.1F}));
    EXPECT_TRUE(ColorNear(PixelAt(boneless, {0.8F, 1.6F, 2.75F}), BACKGROUND));
}

TEST_F(SceneRendererTest, FigureBentOnTheGpuLooksLikeItsShapeBakedOnTheCpu) {
    // Ahead, and at the left edge with its middle just out of view (it must not be left out); bent by
    // hand, and running (the drawing reads the animator's pose, the baking the bone nodes).
    for (const auto& [at, running] :
         {std::pair{Vec3{0.0F, 0.9F, 1.8F}, false}, std::pair{Vec3{-1.55F, 0.9F, 1.8F}, false},
          std::pair{Vec3{0.0F, 0.9F, 1.8F}, true}}) {
        SCOPED_TRACE(testing::Message() << at.x << (running ? " running" : " bent"));
        Node& root = scene.CreateNode("Person");
        root.SetPosition(at);
        root.SetRotation(Quat::Euler(0.0F, 150.0F, 0.0F));
        root.SetLocalScale({1.0F, 0.8F, 1.2F});  // not uniform: normals must turn with the faces
        const platform::ProceduralHumanoid::Parts figure = platform::ProceduralHumanoid::Build(scene, root);
        if (running) {
            figure.animator->Play("Run", 0, 0.3F);
            figure.animator->Evaluate(0.05F);
        } else {
            // Keeps the animator from posing the figure, so that the rotations set by hand below
            // are the ones drawn.
            figure.animator->SetEnabled(false);
            const std::vector<platform::NodeHandle>& bones = figure.body->GetBones();
            for (std::size_t i = 0; i < bones.size(); ++i) {
                // Runs through -40, -20, 0, 20 and 40 degrees from bone to bone. Bone 3, for
                // example, gets a turn of 20 and so the angles (20, 10, -20).
                const auto turn = static_cast<float>(i % 5) * 20.0F - 40.0F;
                bones[i]->SetLocalRotation(Quat::Euler(turn, 0.5F * turn, -turn));
            }
        }
        const auto lit = MakeMaterial({0.9F, 0.6F, 0.1F}, Material::Kind::opaque, true);
        figure.body->SetSharedMaterial(lit);
        figure.joints->SetSharedMaterial(lit);
        const RgbaImage bent = Draw();

        // The same shapes baked and drawn as plain meshes where the skinned ones stood.
        std::vector<Node*> copies;
        for (platform::SkinnedMeshRenderer* skinned : {figure.body, figure.joints}) {
            platform::Mesh baked;
            skinned->BakeMesh(baked, false);
            Node& copy = AddMesh("Baked", std::move(baked), Vec3::Zero(), lit);
            // The copy has no parent, so its local scale is also its world scale, and taking over
            // the skinned node's lossy scale puts the baked shape where the skinned one stood.
            copy.SetPosition(skinned->GetNode().GetPosition());
            copy.SetRotation(skinned->GetNode().GetRotation());
            copy.SetLocalScale(skinned->GetNode().GetLossyScale());
            copies.push_back(&copy);
            // Otherwise the skinned mesh would be drawn again along with its copy and could hide a
            // wrong one.
            skinned->SetEnabled(false);
        }
        const RgbaImage baked = Draw();
        for (Node* copy : copies) {
            scene.DestroyImmediate(*copy);
        }
        scene.DestroyImmediate(root);
        // The empty scene shows which pixels belong to the figure. Removing the copies and the
        // root also clears the scene for the next case.
        const RgbaImage nothing = Draw();

        const int figurePixels = DifferingPixels(bent, nothing, 12);
        // Guards the comparison below: two pictures without a figure would agree as well. More
        // than 96 pixels must show, and at most one in a hundred of them may differ between the
        // two ways of drawing.
        EXPECT_GT(figurePixels, WIDTH * HEIGHT / 200);
        EXPECT_LE(DifferingPixels(bent, baked, 12), figurePixels / 100) << figurePixels;
    }
}

TEST_F(SceneRendererTest, CopiesKeptFromFrameToFrameLookAsIfDrawnAfresh) {
    const auto addCopies = [&](const char* name, const Rgba& color, Material::Kind kind) -> auto& {
        Node& node = scene.CreateNode(name);
        node.SetPosition({0.0F, 1.6F, 3.0F});
        node.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh({0.2F, 0.2F, 0.2F}));
        auto& copies = node.AddComponent<platform::InstancedMeshRenderer>();
        copies.SetSharedMaterial(MakeMaterial(color, kind, true));
        return copies;
    };
    auto& solid = addCopies("Solid", {0.9F, 0.2F, 0.2F}, Material::Kind::opaque);
    auto& glass = addCopies("Glass", {0.2F, 0.9F, 0.2F, 0.5F}, Material::Kind::transparent);
    const auto expectAsFresh = [&](const char* step) {
        // Read back before the second renderer draws over the same target. That renderer has kept
        // nothing from earlier frames, and it needs the same colours and light for the pictures to
        // be comparable.
        const RgbaImage kept = Draw();
        SceneRenderer fresh(*target);
        fresh.clearColor = renderer->clearColor;
        fresh.lightDirection = renderer->lightDirection;
        fresh.ambientColor = renderer->ambientColor;
        fresh.lightColor = renderer->lightColor;
        fresh.Render(scene);
        EXPECT_EQ(DifferingPixels(kept, target->ReadPixels(), 2), 0) << step;
    };

    solid.AddInstance({-0.5F, 0.0F, 0.0F});
    glass.AddInstance({0.5F, 0.0F, 0.0F});
    const RgbaImage first = Draw();
    // Both kinds of copy must really show, or the comparisons could pass on two empty pictures.
    // The sampled depth of 2.9 is the near face of a 0.2 m box at z = 3.
    EXPECT_FALSE(ColorNear(PixelAt(first, {-0.5F, 1.6F, 2.9F}), BACKGROUND));
    EXPECT_FALSE(ColorNear(PixelAt(first, {0.5F, 1.6F, 2.9F}), BACKGROUND));
    expectAsFresh("first copies");
    for (int i = 0; i < 20; ++i) {  // outgrows the room first given
        solid.AddInstance({-0.5F, -0.1F * static_cast<float>(i), 0.0F});
        glass.AddInstance({0.5F, 0.1F * static_cast<float>(i), 0.0F});
    }
    expectAsFresh("copies added");
    solid.AddInstance({-0.2F, -0.2F, 0.0F});
    expectAsFresh("one more copy");
    // The count falls from 22 to 1, so copies left over from the earlier frames would show up as a
    // difference.
    solid.ClearInstances();
    solid.AddInstance({0.3F, 0.3F, 0.0F});
    expectAsFresh("cleared and added again");
    // Only the node changes here, not the list of copies, so placement kept from the last frame
    // must not be reused as it was.
    glass.GetNode().SetPosition({-0.4F, 1.2F, 3.0F});
    expectAsFresh("node moved");
    glass.SetEnabled(false);
    expectAsFresh("one renderer hidden");
}

TEST_F(SceneRendererTest, SphereCopiesLookLikeTheirMeshDrawnAsIs) {
    // Copies of a round sphere are drawn as squares shaded where each pixel's ray meets the sphere;
    // drawn as plain meshes in the same places they must look the same: near and large, far and a few
    // pixels wide, half sunk into an opaque floor, stretched by their node, unlit and lit.
    AddMesh("Floor", platform::MakeBoxMesh({2.0F, 0.2F, 2.0F}), {0.0F, 1.2F, 2.5F},
            MakeMaterial({0.5F, 0.4F, 0.3F}, Material::Kind::opaque, true));
    struct Copies {
        Vec3 nodeScale;
        float size;
        std::shared_ptr<Material> material;
        std::vector<Vec3> at;
    };
    // The floor's top lies at 1.2 + 0.1 = 1.3, so the spheres centred at y = 1.3 are the half sunk
    // ones.
    const std::vector<Copies> cases{
        {Vec3::One(),
         0.2F,
         MakeMaterial({1.0F, 1.0F, 1.0F, 0.6F}, Material::Kind::transparent),
         {{-0.3F, 1.65F, 1.0F}, {0.4F, 1.7F, 6.0F}, {0.2F, 1.5F, 4.0F}, {0.0F, 1.3F, 2.5F}}},
        {{1.0F, 0.5F, 1.5F},
         0.3F,
         MakeMaterial({0.9F, 0.5F, 0.1F, 0.5F}, Material::Kind::transparent, true),
         {{0.35F, 1.55F, 1.6F}, {-0.5F, 1.3F, 2.2F}}},
    };
    const auto sphere = platform::MakeSphereMesh();
    std::vector<Node*> added;
    for (const Copies& c : cases) {
        Node& node = scene.CreateNode("Markers");
        node.SetLocalScale(c.nodeScale);
        node.AddComponent<platform::MeshFilter>().SetMesh(sphere);
        auto& copies = node.AddComponent<platform::InstancedMeshRenderer>();
        copies.SetSharedMaterial(c.material);
        copies.instanceScale = c.size;
        for (const Vec3& at : c.at) {
            // The node stands at the origin and its scale also applies to the copies' positions,
            // so dividing first makes them land at `at`. With a scale of 0.5 in y, 1.55 is stored
            // as 3.1 and drawn at 1.55.
            copies.AddInstance({at.x / c.nodeScale.x, at.y / c.nodeScale.y, at.z / c.nodeScale.z});
        }
        added.push_back(&node);
    }
    const RgbaImage asSpheres = Draw();
    for (Node* node : added) {
        node->SetActive(false);
    }
    const RgbaImage nothing = Draw();
    for (const Copies& c : cases) {
        for (const Vec3& at : c.at) {
            // Node scale times copy size gives the same ellipsoid as above: (1, 0.5, 1.5) * 0.3 =
            // (0.3, 0.15, 0.45).
            AddMesh("Sphere", sphere, at, c.material).SetLocalScale(c.nodeScale * c.size);
        }
    }
    const RgbaImage asMeshes = Draw();

    // Only edge pixels differ (the mesh's are covered sample by sample), and none by much.
    const int spherePixels = DifferingPixels(asMeshes, nothing, 12);
    EXPECT_GT(spherePixels, WIDTH * HEIGHT / 50);
    // Up to a fifth of the sphere pixels may differ slightly, but none by more than 64 of 255
    // steps, so a wrongly placed or wrongly shaded sphere fails.
    EXPECT_LE(DifferingPixels(asSpheres, asMeshes, 12), spherePixels / 5) << spherePixels;
    EXPECT_EQ(DifferingPixels(asSpheres, asMeshes, 64), 0);
}

TEST_F(SceneRendererTest, TrailsKeptFromFrameToFrameLookAsIfDrawnAfresh) {
    Node& walker = scene.CreateNode("Walker");
    auto& trail = walker.AddComponent<platform::TrailRenderer>();
    trail.SetSharedMaterial(MakeMaterial({1.0F, 1.0F, 0.2F, 0.7F}, Material::Kind::transparent));
    trail.width = 0.05F;
    // Twelve ticks of 0.05 s. The first walk of 5 ticks thus loses no point, while the walk of 30
    // makes old ones expire.
    trail.time = 0.6F;
    trail.minVertexDistance = 0.02F;
    float angle = 0.0F;
    const auto walk = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            angle += 0.15F;
            walker.SetPosition(
                {0.6F * std::cos(angle), 1.6F + 0.4F * std::sin(angle), 3.0F + 0.3F * std::sin(angle)});
            // The walker moves before the tick, so the trail sees the new place in the same frame.
            // A step is at least about 0.07 m, well above `minVertexDistance`.
            scene.Tick(0.05F);
            Draw();  // the kept ribbons follow every frame
        }
    };
    const auto expectAsFresh = [&](const char* step) {
        const RgbaImage kept = Draw();
        SceneRenderer fresh(*target);
        fresh.clearColor = renderer->clearColor;
        fresh.Render(scene);
        EXPECT_EQ(DifferingPixels(kept, target->ReadPixels(), 2), 0) << step;
        // Compares with an all-zero picture, so it only shows that something was drawn. The blue
        // background is enough for that, which the last step relies on when no trail is left.
        EXPECT_GT(
            DifferingPixels(kept, RgbaImage{WIDTH, HEIGHT, std::vector<std::uint8_t>(kept.pixels.size())}, 0),
            0);
    };
    walk(5);
    expectAsFresh("growing");
    walk(30);  // points expire at the far end
    expectAsFresh("growing and expiring");
    trail.Clear();
    walk(3);
    expectAsFresh("cleared");
    trail.width = 0.12F;
    walk(1);
    expectAsFresh("wider");
    trail.emitting = false;
    // 20 ticks make 1 s, longer than the 0.6 s a point lives, and with emission off no new points
    // replace the old.
    walk(20);  // every point expires
    expectAsFresh("gone");
}

TEST_F(SceneRendererTest, ChangedOwnMeshIsUploadedAgain) {
    Node& box = AddMesh("Box", platform::MakeBoxMesh({0.5F, 0.5F, 0.5F}), {0.0F, 1.6F, 3.0F},
                        MakeMaterial({0.2F, 0.8F, 0.8F}));
    EXPECT_TRUE(ColorNear(Draw().At(WIDTH / 2, HEIGHT / 2), {0.2F, 0.8F, 0.8F}));

    // The first drawing above has already used the mesh in its old shape. The vertices now change
    // in place, with no call to `SetMesh` and no move of the node, so a renderer that kept its
    // earlier copy would still show the box in the middle.
    for (Vec3& vertex : box.GetComponent<platform::MeshFilter>()->GetMesh().vertices) {
        vertex.x += 0.8F;
    }
    const RgbaImage moved = Draw();
    EXPECT_TRUE(ColorNear(moved.At(WIDTH / 2, HEIGHT / 2), BACKGROUND));
    EXPECT_TRUE(ColorNear(PixelAt(moved, {0.8F, 1.6F, 2.75F}), {0.2F, 0.8F, 0.8F}));
}

TEST_F(SceneRendererTest, ParticlesAddLightAndHiddenThingsAreNotDrawn) {
    renderer->clearColor = {0.0F, 0.0F, 0.0F, 1.0F};
    Node& fire = scene.CreateNode("Fire");
    fire.SetPosition({0.0F, 1.2F, 2.0F});
    auto& flames = fire.AddComponent<platform::ParticleEffect>();
    flames.Play();
    // Advances the effect by half a second without ticking the scene, so that there are particles
    // to draw.
    flames.Simulate(0.5F);
    // A box on an inactive node, one with a disabled renderer and one on a layer left out: none shows.
    AddMesh("Inactive", platform::MakeBoxMesh(), {0.0F, 1.6F, 3.0F}, MakeMaterial({1.0F, 1.0F, 1.0F}))
        .SetActive(false);
    AddMesh("Disabled", platform::MakeBoxMesh(), {0.0F, 1.6F, 3.2F}, MakeMaterial({1.0F, 1.0F, 1.0F}))
        .GetComponent<platform::MeshRenderer>()
        ->SetEnabled(false);
    AddMesh("OtherLayer", platform::MakeBoxMesh(), {0.0F, 1.6F, 3.4F}, MakeMaterial({1.0F, 1.0F, 1.0F}))
        .SetLayer(5);
    // Clears bit 5 alone, the layer given to the last box; the other layers are still drawn.
    renderer->layerMask = ~(1U << 5);

    const RgbaImage image = Draw();

    // The three white boxes stand around the middle of the view, so one drawn by mistake would
    // turn this pixel white.
    EXPECT_TRUE(ColorNear(image.At(WIDTH / 2, HEIGHT / 2 - 10), {0.0F, 0.0F, 0.0F}));
    float brightest = 0.0F;
    const platform::Vec2 base = *renderer->WorldToPixel({0.0F, 1.2F, 2.0F});
    const platform::Vec2 top = *renderer->WorldToPixel({0.0F, 1.7F, 2.0F});
    for (int y = static_cast<int>(top.y); y <= static_cast<int>(base.y); ++y) {
        for (int x = static_cast<int>(base.x) - 10; x <= static_cast<int>(base.x) + 10; ++x) {
            // The brightest red in a strip 21 pixels wide, from the fire's base to 0.5 m above it,
            // is enough; the test does not depend on where in it a flame lies. On the black
            // background any red comes from the particles.
            brightest = std::max(brightest, image.At(x, y).r);
        }
    }
    EXPECT_GT(brightest, 0.3F);
}

TEST_F(SceneRendererTest, DrawsFromTheDefaultViewWithoutAMainCamera) {
    scene.FindNode("Head")->GetComponent<platform::Camera>()->SetEnabled(false);
    AddMesh("Box", platform::MakeBoxMesh(), {0.0F, 1.6F, 3.0F}, MakeMaterial({0.8F, 0.1F, 0.1F}));
    auto sink = std::make_shared<platform::CaptureLogSink>();
    // Attached before the drawing, since that is when the warning is logged, and it stays so until
    // the test ends.
    const platform::ScopedLogSink attached(sink);

    // The box is where the head camera would see it, so the default view has to show that place at
    // its centre too.
    EXPECT_TRUE(ColorNear(Draw().At(WIDTH / 2, HEIGHT / 2), {0.8F, 0.1F, 0.1F}));
    EXPECT_TRUE(sink->Contains(platform::Log::Level::warning,
                               "SceneRenderer: the scene has no main camera; drawing from the default view"));
}

}  // namespace
}  // namespace gfx
