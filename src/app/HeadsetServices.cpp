#include "app/HeadsetServices.h"

#include "platform/anchors/LocalAnchorService.h"
#include "platform/openxr/OpenXrContext.h"
#include "platform/openxr/PassthroughLayer.h"

namespace roomevac {

std::unique_ptr<platform::AnchorService> MakeHeadsetAnchorService(platform::OpenXrContext& context,
                                                                  platform::Scene& scene,
                                                                  const std::filesystem::path& dataDirectory,
                                                                  const platform::TrackingOrigin& origin) {
    // An anchor service over XR_FB_spatial_entity(_storage, _query) goes here when
    // context.HasExtension("XR_FB_spatial_entity") and its storage and query are enabled.
    static_cast<void>(context);
    return std::make_unique<platform::LocalAnchorService>(scene, dataDirectory, origin);
}

std::unique_ptr<platform::PassthroughLayer> MakeHeadsetPassthrough(platform::OpenXrContext& context) {
    // The XR_FB_passthrough layer goes here when context.HasExtension("XR_FB_passthrough").
    static_cast<void>(context);
    return nullptr;
}

}  // namespace roomevac
