#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/xr/RoomModel.h"

namespace roomevac {

/// The room model of the passthrough stand-in room, as a headset would give it of a real room: the
/// room's planes (floor, walls, door and window frames) and a box around each piece of furniture, in
/// world space as the room stands when the completion is delivered. Offered while the room exists.
class PassthroughRoomModel final : public platform::RoomModel {
public:
    /// Reads the stand-in room below `room` (PassthroughRoom::Build) in `scene`, which must outlive this.
    PassthroughRoomModel(const platform::Scene& scene, platform::Node& room);

    [[nodiscard]] bool IsAvailable() const override;
    bool Request(platform::RoomModelCompletion completion) override;
    void DeliverCompletions() override;

    /// The model as the room stands now.
    [[nodiscard]] std::vector<platform::RoomElement> ReadElements() const;

private:
    struct Pending {
        std::int64_t frame = 0;  // the frame the request was made in
        platform::RoomModelCompletion completion;
    };

    const platform::Scene& scene;
    platform::NodeHandle room;
    std::vector<Pending> pending;
};

}  // namespace roomevac
