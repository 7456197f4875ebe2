#include "app/headset/HeadsetServices.h"

#include "app/headset/OpenXrHeadset.h"
#include "platform/openxr/OpenXrSession.h"

#include "platform/openxr/OpenXrContext.h"
#include "platform/openxr/PassthroughLayer.h"
#include "platform/openxr_fb/OpenXrAnchorService.h"
#include "platform/openxr_fb/OpenXrPassthrough.h"
#include "platform/openxr_fb/OpenXrRoomModel.h"
#include "platform/scene/Log.h"

namespace roomevac {

namespace {

/// The Meta passthrough behind the scene, started with the first frame that asks for it (the session
/// is running by then); a refusal is logged once and the frame goes on without it.
class FbPassthroughLayer final : public platform::PassthroughLayer {
public:
    explicit FbPassthroughLayer(const platform::OpenXrContext& context) : passthrough(context) {}

    const XrCompositionLayerBaseHeader* Layer() override {
        if (!tried) {
            tried = true;
            passthrough.Start();
        }
        return passthrough.GetCompositionLayer();
    }

private:
    platform::OpenXrPassthrough passthrough;
    bool tried = false;
};

}  // namespace

std::unique_ptr<platform::PassthroughLayer> MakeHeadsetPassthrough(platform::OpenXrContext& context) {
    if (platform::OpenXrPassthrough::ChooseMode(context) != platform::PassthroughMode::fbLayer) {
        return nullptr;  // alpha blending, or the stand-in room
    }
    return std::make_unique<FbPassthroughLayer>(context);
}

std::shared_ptr<platform::RoomModel> MakeHeadsetRoomModel(platform::OpenXrContext& context) {
    return std::make_shared<platform::OpenXrRoomModel>(context);
}

HeadsetSceneServices UseHeadsetServices(OpenXrHeadset& headset) {
    platform::OpenXrContext& context = headset.GetSession().GetContext();
    if (!headset.GetSession().IsHeadless()) {
        headset.SetPassthrough(MakeHeadsetPassthrough(context));
    }
    HeadsetSceneServices services;
    if (platform::OpenXrAnchorService::IsSupported(context)) {
        services.makeAnchorService = [&context](platform::Scene& scene, const std::filesystem::path& dir) {
            return platform::MakeOpenXrAnchorService(context, scene, dir);
        };
    } else {
        platform::Log::Info("Spatial anchors: the headset has none; the local anchor store is used");
    }
    services.roomModel = MakeHeadsetRoomModel(context);
    return services;
}

}  // namespace roomevac
