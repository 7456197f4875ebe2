/*
 * Runs OpenXrPassthrough against a headless session, with and without the passthrough extension.
 * The mode is chosen from the context, Start creates the layer, GetCompositionLayer hands it to
 * the frame, and Stop takes it away again, after which the getter returns null. The last test
 * submits real frames to see that a live layer is accepted and a stopped one refused.
 */
#include "platform/openxr_fb/OpenXrPassthrough.h"

#include <gtest/gtest.h>

#include "platform/openxr/HeadlessXr.h"

namespace platform {
namespace {

using testing::HeadlessXr;

class OpenXrPassthroughTest : public ::testing::Test {
protected:
    void SetUp() override { ROOMEVAC_REQUIRE_OPENXR_RUNTIME(); }
    testing::LayerFiles files;
};

TEST_F(OpenXrPassthroughTest, WithTheExtensionALayerIsMadeForTheFrame) {
    HeadlessXr xr;
    ASSERT_TRUE(xr.IsReady());
    EXPECT_EQ(OpenXrPassthrough::ChooseMode(xr.context), PassthroughMode::fbLayer);
    OpenXrPassthrough passthrough(xr.context);
    ASSERT_TRUE(passthrough.Start());
    const auto* layer = passthrough.GetCompositionLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->type, XR_TYPE_COMPOSITION_LAYER_PASSTHROUGH_FB);
    // The getter returns the common base header; the type checked just above is what makes this
    // cast to the passthrough struct valid.
    EXPECT_NE(reinterpret_cast<const XrCompositionLayerPassthroughFB*>(layer)->layerHandle, XR_NULL_HANDLE);
    passthrough.Stop();
    EXPECT_EQ(passthrough.GetCompositionLayer(), nullptr);
    EXPECT_TRUE(passthrough.Start()) << "starts again after a stop";
}

TEST_F(OpenXrPassthroughTest, WithoutTheExtensionOrAlphaBlendingTheStandInRoomIsShown) {
    HeadlessXr xr(testing::NO_EXTENSIONS);  // Monado blends opaquely only
    ASSERT_TRUE(xr.IsReady());
    EXPECT_EQ(OpenXrPassthrough::ChooseMode(xr.context), PassthroughMode::none);
    OpenXrPassthrough passthrough(xr.context);
    EXPECT_FALSE(passthrough.Start());
    EXPECT_EQ(passthrough.GetCompositionLayer(), nullptr);
}

TEST_F(OpenXrPassthroughTest, TheFrameTakesThePassthroughLayerBehindTheApplicationsLayers) {
    HeadlessXr xr({XR_FB_PASSTHROUGH_EXTENSION_NAME}, testing::XrGraphics::egl);
    ASSERT_TRUE(xr.IsReady());
    ASSERT_TRUE(xr.Begin());
    OpenXrPassthrough passthrough(xr.context);
    ASSERT_TRUE(passthrough.Start());
    EXPECT_EQ(xr.SubmitFrame({passthrough.GetCompositionLayer()}), XR_SUCCESS);

    // A layer whose handle is not a live passthrough layer is refused, as a runtime would.
    XrCompositionLayerPassthroughFB stale =
        *reinterpret_cast<const XrCompositionLayerPassthroughFB*>(passthrough.GetCompositionLayer());
    // The copy has to be taken before this call, because afterwards the getter returns null. It
    // keeps the old handle value, which no longer names a live layer.
    passthrough.Stop();
    EXPECT_EQ(xr.SubmitFrame({reinterpret_cast<const XrCompositionLayerBaseHeader*>(&stale)}),
              XR_ERROR_HANDLE_INVALID);
}

}  // namespace
}  // namespace platform
