// What the eyes are shown: sessions played through the real runtime with our test layer recording every
// frame the application hands over (its layers, their order and flags, each eye's pose and angles) and
// the eye images it released, read back as stored.

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headset/HeadsetServices.h"
#include "app/headset/OpenXrHeadset.h"
#include "app/runner/Runner.h"
#include "platform/openxr/MonadoRemote.h"
#include "platform/storage/TempDirectory.h"
#include "registry/FbRegistry.h"
#define STB_IMAGE_IMPLEMENTATION
#include "support/CapturedFrames.h"
#include "support/MonadoRuntime.h"

namespace roomevac {
namespace {

using testing::CapturedFrame;
using testing::CapturedFrames;
using testing::CapturedLayer;
using testing::CapturedView;
using testing::EyeImage;
using testing::MonadoRuntime;

const std::filesystem::path SESSIONS = ROOMEVAC_E2E_SESSIONS;
constexpr float DEGREE = 3.14159265F / 180.0F;
/// Pixels an image may sit off where its angles put it (the eyes sit a little apart from the head's
/// centre, which the turn moves).
constexpr int SHIFT_TOLERANCE = 6;

/// Where a direction `tangent` (tan of its angle from the view's forward axis, right positive) falls
/// across an eye image of `width` pixels with angles `fov`.
float ColumnOf(float tangent, const XrFovf& fov, int width) {
    const float left = std::tan(fov.angleLeft);
    const float right = std::tan(fov.angleRight);
    return (tangent - left) / (right - left) * static_cast<float>(width);
}

/// sRGB-encoded byte to linear 0..1.
float Linear(std::uint8_t encoded) {
    const float c = static_cast<float>(encoded) / 255.0F;
    return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

class OpenXrEyeImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtime.Start()) {
            GTEST_SKIP() << MonadoRuntime::SKIPPED;
        }
    }

    /// Plays `session` on the headset with its input sent over the remote driver, as `roomevac run --xr
    /// --xr-remote` does (the headset's services included); returns the frames recorded.
    CapturedFrames Play(const std::string& session, bool passthrough,
                        std::optional<std::array<platform::MonadoRemote::EyeView, 2>> eyes = std::nullopt) {
        if (passthrough) {
            MonadoRuntime::UseTestLayer(ROOMEVAC_FB_LAYER_DIR, "");
        }
        if (alphaBlendDisplay) {
            setenv("ROOMEVAC_FB_LAYER_BLEND", "alpha", 1);
        }
        MonadoRuntime::CaptureFrames(ROOMEVAC_FB_LAYER_DIR, capture.Path());
        OpenXrHeadset headset(false);
        platform::MonadoRemote remote(runtime.GetPort());
        remote.SetEyes(eyes);
        HeadsetSceneServices services = UseHeadsetServices(headset);
        RunOptions options;
        options.headset = &headset;
        options.makeAnchorService = std::move(services.makeAnchorService);
        options.roomModel = std::move(services.roomModel);
        options.forwardInput = [&remote](const platform::XrInput& script) { remote.Send(script); };
        const RunReport played = Runner::RunFile(SESSIONS / session, options);
        EXPECT_TRUE(played.Succeeded()) << *played.error;
        EXPECT_EQ(headset.ShowsRealRoom(), passthrough || alphaBlendDisplay) << headset.Describe();
        return CapturedFrames(capture.Path());
    }

    /// Every frame the application was to draw handed over one projection layer with one view per eye,
    /// on top of the others; the drawn frames, or none when one is not so.
    static std::vector<const CapturedFrame*> ExpectOneProjectionPerFrame(const CapturedFrames& frames) {
        const std::vector<const CapturedFrame*> drawn = frames.Drawn();
        EXPECT_GT(drawn.size(), 20U);
        for (const CapturedFrame* frame : drawn) {
            const long projections =
                std::count_if(frame->layers.begin(), frame->layers.end(),
                              [](const CapturedLayer& l) { return l.type == "projection"; });
            EXPECT_EQ(projections, 1) << "frame " << frame->frame;
            if (projections != 1 || frame->Projection()->views.size() != 2) {
                ADD_FAILURE() << "frame " << frame->frame << " has no projection with two views";
                return {};
            }
            EXPECT_EQ(frame->layers.back().type, "projection") << "frame " << frame->frame;
        }
        // Every frame is handed over for the time its xrWaitFrame predicted.
        const long paced =
            std::count_if(frames.Frames().begin(), frames.Frames().end(), [](const CapturedFrame& f) {
                return f.displayTime == f.predictedDisplayTime && f.displayTime != 0;
            });
        std::cout << paced << " of " << frames.Frames().size()
                  << " frames handed over at their predicted time\n";
        EXPECT_EQ(paced, static_cast<long>(frames.Frames().size()));
        return drawn;
    }

    MonadoRuntime runtime;
    platform::TempDirectory capture;
    bool alphaBlendDisplay = false;  ///< The system lists ALPHA_BLEND first (our layer plays it).
};

TEST_F(OpenXrEyeImageTest, TheRoomStaysPutInTheEyesWhenTheHeadTurns) {
    const CapturedFrames frames = Play("openxr_head_turn.json", false);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    ASSERT_FALSE(drawn.empty());
    // The runtime prefers sRGB images and offers them: the eyes are drawn into sRGB.
    for (const CapturedView& view : drawn.back()->Projection()->views) {
        EXPECT_EQ(view.format, GL_SRGB8_ALPHA8);
    }
    EXPECT_EQ(drawn.back()->Projection()->flags & XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT, 0U)
        << "an opaque room needs no blending";

    // The last frame straight ahead and the last one turned, both with their images.
    const CapturedView* ahead = nullptr;
    const CapturedView* turned = nullptr;
    for (const CapturedFrame* frame : drawn) {
        const CapturedView& left = frame->Projection()->views[0];
        const float yaw = CapturedFrames::Yaw(left.pose);
        if (left.image.empty()) {
            continue;
        }
        if (std::abs(yaw) < 0.1F * DEGREE && turned == nullptr) {
            ahead = &left;
        } else if (std::abs(yaw - 10.0F * DEGREE) < 0.1F * DEGREE) {
            turned = &left;
        }
    }
    ASSERT_NE(ahead, nullptr) << "no frame looking straight ahead";
    ASSERT_NE(turned, nullptr) << "no frame turned 10 degrees to the right";
    const EyeImage before = frames.Load(*ahead);
    const EyeImage after = frames.Load(*turned);
    ASSERT_GT(before.width, 0);
    // The sky above the room keeps the colour the desktop shows (the renderer's background,
    // 0.55 0.63 0.72): stored sRGB-encoded, as the sRGB image is read.
    const std::uint8_t* sky = before.At(before.width / 2, 2);
    EXPECT_NEAR(sky[0], 140, 2);
    EXPECT_NEAR(sky[1], 161, 2);
    EXPECT_NEAR(sky[2], 184, 2);
    // What lay straight ahead now lies 10 degrees to the left.
    const int expected =
        static_cast<int>(std::lround(ColumnOf(std::tan(-10.0F * DEGREE), turned->fov, after.width) -
                                     ColumnOf(0.0F, turned->fov, after.width)));
    const int centre = static_cast<int>(ColumnOf(0.0F, ahead->fov, before.width));
    // Below the head-locked panels: the table and the chairs.
    const int measured =
        testing::BestShift(before, after, before.height * 5 / 8, before.height * 7 / 8,
                           centre - before.width / 8, centre + before.width / 8, before.width / 4);
    std::cout << "a 10 degree head turn moves the left eye's image " << measured
              << " px (a world-locked view: " << expected << " px)\n";
    EXPECT_NEAR(measured, expected, SHIFT_TOLERANCE);
}

TEST_F(OpenXrEyeImageTest, EachEyesDepthGoesToTheCompositorWhenOffered) {
    // Monado offers XR_KHR_composition_layer_depth.
    const CapturedFrames frames = Play("openxr_head_turn.json", false);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    ASSERT_FALSE(drawn.empty());
    float covered = -1.0F;
    for (const CapturedFrame* frame : drawn) {
        for (const CapturedView& view : frame->Projection()->views) {
            ASSERT_TRUE(view.depth.has_value()) << "frame " << frame->frame;
            // The head camera's clip planes, the window depth 0..1 of a GL projection.
            EXPECT_FLOAT_EQ(view.depth->nearZ, 0.05F);
            EXPECT_FLOAT_EQ(view.depth->farZ, 100.0F);
            EXPECT_FLOAT_EQ(view.depth->minDepth, 0.0F);
            EXPECT_FLOAT_EQ(view.depth->maxDepth, 1.0F);
            covered = std::max(covered, view.depth->covered);
        }
    }
    // The room is drawn into the depth handed over (the sky above it stays far).
    std::cout << "depth nearer than far: " << covered * 100.0F << " % of an eye\n";
    EXPECT_GT(covered, 0.3F);
    EXPECT_LT(covered, 1.0F);
}

TEST_F(OpenXrEyeImageTest, TheRoomStaysPutWhenTheUserRecentres) {
    // 1.5 s in, the stage's origin moves 0.4 m right, 0.3 m ahead and turns 25 degrees, as a recentring
    // where the user stands moves it; the user stands still.
    setenv("ROOMEVAC_FB_LAYER_RECENTRE", "1.5 0.4 -0.3 25", 1);
    const CapturedFrames frames = Play("openxr_stand_still.json", false);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    ASSERT_FALSE(drawn.empty());
    std::vector<const CapturedFrame*> withImages;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(withImages),
                 [](const CapturedFrame* f) { return !f->Projection()->views[0].image.empty(); });
    ASSERT_GT(withImages.size(), 40U);
    const EyeImage before = frames.Load(withImages[10]->Projection()->views[0]);  // 0.5 s in
    const EyeImage after = frames.Load(withImages.back()->Projection()->views[0]);
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    double difference = 0.0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            difference += std::abs(before.Brightness(x, y) - after.Brightness(x, y));
        }
    }
    difference /= static_cast<double>(before.width) * before.height;
    std::cout << "the left eye before and after the recentring differs by " << difference
              << " brightness levels on average\n";
    EXPECT_LT(difference, 2.0);
}

TEST_F(OpenXrEyeImageTest, EachEyeIsDrawnWithItsOwnOffCentreAngles) {
    // Both eyes at the head's centre, with mirrored off-centre angles: the same room, shifted.
    std::array<platform::MonadoRemote::EyeView, 2> eyes{};
    eyes[0].fov = {-0.9F, 0.5F, 0.6F, -0.6F};
    eyes[1].fov = {-0.5F, 0.9F, 0.6F, -0.6F};
    const CapturedFrames frames = Play("openxr_head_turn.json", false, eyes);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    ASSERT_FALSE(drawn.empty());
    for (std::size_t i = 0; i < 2; ++i) {
        const XrFovf& fov = drawn.back()->Projection()->views[i].fov;
        EXPECT_NEAR(fov.angleLeft, eyes[i].fov.angleLeft, 1e-4F) << "eye " << i;
        EXPECT_NEAR(fov.angleRight, eyes[i].fov.angleRight, 1e-4F) << "eye " << i;
    }
    const auto withImage = std::find_if(drawn.rbegin(), drawn.rend(), [](const CapturedFrame* f) {
        return !f->Projection()->views[0].image.empty() && !f->Projection()->views[1].image.empty();
    });
    ASSERT_NE(withImage, drawn.rend());
    const CapturedView& left = (*withImage)->Projection()->views[0];
    const CapturedView& right = (*withImage)->Projection()->views[1];
    const EyeImage leftImage = frames.Load(left);
    const EyeImage rightImage = frames.Load(right);
    const int expected = static_cast<int>(
        std::lround(ColumnOf(0.0F, right.fov, rightImage.width) - ColumnOf(0.0F, left.fov, leftImage.width)));
    const int measured =
        testing::BestShift(leftImage, rightImage, leftImage.height * 5 / 8, leftImage.height * 7 / 8,
                           leftImage.width / 2, leftImage.width * 7 / 8, leftImage.width / 2);
    std::cout << "the right eye's image lies " << measured
              << " px from the left one's (its angles: " << expected << " px)\n";
    EXPECT_NEAR(measured, expected, SHIFT_TOLERANCE);
    // The frame-time read-out and the panels above the table lie in the room too: both eyes see them
    // at one distance, so they shift alike.
    const int readOut =
        testing::BestShift(leftImage, rightImage, leftImage.height * 3 / 8, leftImage.height * 9 / 16,
                           leftImage.width / 2, leftImage.width * 7 / 8, leftImage.width / 2);
    std::cout << "the read-out's band lies " << readOut << " px from the left one's\n";
    EXPECT_NEAR(readOut, expected, SHIFT_TOLERANCE);
}

/// The eyes of the last frame with images are drawn for composing over the real room: at least a
/// quarter transparent, something drawn, premultiplied (no colour above its alpha, in linear light for an
/// sRGB image) unless the layer says it is not.
void ExpectDrawnOverTheRoom(const CapturedFrames& frames, const std::vector<const CapturedFrame*>& drawn) {
    const auto shown = std::find_if(drawn.rbegin(), drawn.rend(), [](const CapturedFrame* f) {
        return !f->Projection()->views[0].image.empty();
    });
    ASSERT_NE(shown, drawn.rend());
    const CapturedLayer& projection = *(*shown)->Projection();
    const bool unpremultiplied = (projection.flags & XR_COMPOSITION_LAYER_UNPREMULTIPLIED_ALPHA_BIT) != 0;
    for (const CapturedView& view : projection.views) {
        const EyeImage image = frames.Load(view);
        const bool srgb = view.format == GL_SRGB8_ALPHA8;
        long transparent = 0;
        long covered = 0;
        long brighterThanOpaque = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.At(x, y);
                transparent += p[3] == 0 ? 1 : 0;
                covered += p[3] > 0 ? 1 : 0;
                const float alpha = static_cast<float>(p[3]) / 255.0F;
                for (int c = 0; c < 3 && !unpremultiplied; ++c) {
                    const float colour = srgb ? Linear(p[c]) : static_cast<float>(p[c]) / 255.0F;
                    if (colour > alpha + 2.0F / 255.0F) {
                        ++brighterThanOpaque;
                        break;
                    }
                }
            }
        }
        const long texels = static_cast<long>(image.width) * image.height;
        std::cout << view.image << ": "
                  << 100.0 * static_cast<double>(transparent) / static_cast<double>(texels)
                  << " % transparent, " << brighterThanOpaque << " texels brighter than their alpha\n";
        EXPECT_GE(transparent * 4, texels) << "the real room hardly shows";
        EXPECT_GT(covered, texels / 100) << "nothing of the scene is drawn";
        EXPECT_EQ(brighterThanOpaque, 0) << "colour where nothing covers the room";
    }
}

TEST_F(OpenXrEyeImageTest, WithPassthroughTheRealRoomShowsBehindThePeople) {
    const CapturedFrames frames = Play("openxr_person_in_room.json", true);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    for (const CapturedFrame* frame : drawn) {
        // The real room at the bottom, the scene blended over it by its alpha.
        ASSERT_EQ(frame->layers.size(), 2U) << "frame " << frame->frame;
        EXPECT_EQ(frame->layers.front().typeValue, registry::XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB)
            << "frame " << frame->frame;
        EXPECT_NE(frame->Projection()->flags & XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT, 0U)
            << "frame " << frame->frame;
    }
    ExpectDrawnOverTheRoom(frames, drawn);
}

TEST_F(OpenXrEyeImageTest, OnASeeThroughDisplayTheRoomShowsWhereNothingIsDrawn) {
    // The system lists ALPHA_BLEND first and has no passthrough layer.
    alphaBlendDisplay = true;
    const CapturedFrames frames = Play("openxr_person_in_room.json", false);
    const std::vector<const CapturedFrame*> drawn = ExpectOneProjectionPerFrame(frames);
    for (const CapturedFrame* frame : drawn) {
        EXPECT_EQ(frame->blendMode, XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND) << "frame " << frame->frame;
        ASSERT_EQ(frame->layers.size(), 1U) << "frame " << frame->frame;
        EXPECT_NE(frame->Projection()->flags & XR_COMPOSITION_LAYER_BLEND_TEXTURE_SOURCE_ALPHA_BIT, 0U)
            << "frame " << frame->frame;
    }
    ExpectDrawnOverTheRoom(frames, drawn);
}

}  // namespace
}  // namespace roomevac
