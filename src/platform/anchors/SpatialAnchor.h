#pragma once

#include "platform/anchors/Uuid.h"
#include "platform/scene/Component.h"

namespace platform {

class AnchorService;

/// The handle of a spatial anchor on a scene node. Made by AnchorService::CreateAnchor; it stands either
/// for a new anchor made at the node's pose or, once bound, for a stored anchor loaded by UUID.
class SpatialAnchor : public Component {
public:
    enum class State {
        pending,   ///< Just attached; becomes a new anchor next frame unless bound before then.
        created,   ///< A new anchor with its own UUID.
        bound,     ///< Stands for a loaded stored anchor.
        released,  ///< Its handle was destroyed; it no longer stands for any anchor.
    };

    /// Only anchor services attach handles.
    class Key {
        friend class AnchorService;
        Key() = default;
    };

    SpatialAnchor(Key /*key*/, AnchorService& service) : service(&service) {}

    /// The anchor's UUID; nil while pending (and for a pending handle that was released).
    [[nodiscard]] const Uuid& GetUuid() const { return uuid; }
    [[nodiscard]] State GetState() const { return state; }
    /// Stands for an anchor: created or bound.
    [[nodiscard]] bool IsCreated() const { return state == State::created || state == State::bound; }
    /// The anchor is located in the room, so its pose can be used.
    [[nodiscard]] bool IsLocalized() const { return localized; }
    /// The service this handle reports to; none once released or once the service is gone.
    [[nodiscard]] AnchorService* GetService() const { return service; }

protected:
    void OnDestroy() override;

private:
    friend class AnchorService;

    AnchorService* service;
    Uuid uuid;
    State state = State::pending;
    bool localized = false;
};

}  // namespace platform
