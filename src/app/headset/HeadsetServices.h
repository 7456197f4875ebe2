#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace platform {
class AnchorService;
struct OpenXrContext;
class PassthroughLayer;
class RoomModel;
class Scene;
}  // namespace platform

namespace roomevac {

class OpenXrHeadset;

// Where the headset's services are chosen, once the OpenXR session exists: the runtime's own
// (XR_FB_passthrough, XR_FB_spatial_entity and its storage and query) when enabled, else what works
// everywhere.

/// The passthrough layer below the scene; none: the blend mode decides whether the real room shows.
[[nodiscard]] std::unique_ptr<platform::PassthroughLayer> MakeHeadsetPassthrough(
    platform::OpenXrContext& context);

/// The headset's model of the room (walls, door frames, furniture); it says when the headset has none.
[[nodiscard]] std::shared_ptr<platform::RoomModel> MakeHeadsetRoomModel(platform::OpenXrContext& context);

/// What a scene on the headset is given: its anchor service (made over the data directory once the
/// scene exists; empty when the headset has no anchor storage: the scene's local store) and its room
/// model.
struct HeadsetSceneServices {
    std::function<std::unique_ptr<platform::AnchorService>(platform::Scene& scene,
                                                           const std::filesystem::path& dataDirectory)>
        makeAnchorService;
    std::shared_ptr<platform::RoomModel> roomModel;
};

/// Every start on a headset, interactive or scripted, takes the same services: the passthrough layer
/// goes on `headset`, the rest to the scene.
[[nodiscard]] HeadsetSceneServices UseHeadsetServices(OpenXrHeadset& headset);

}  // namespace roomevac
