#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/render/Material.h"

namespace roomevac {

/// The materials of the default scene. Each is shared by every renderer that shows it; renderers that
/// change a colour do so on their own copy, so these never change after Create.
class Materials {
public:
    using MaterialPtr = std::shared_ptr<platform::Material>;

    // Set-up helpers.
    MaterialPtr floor;         ///< The virtual floor during the floor step: translucent blue.
    MaterialPtr floorGrid;     ///< The virtual floor's grid lines: light blue, half see-through.
    MaterialPtr marker;        ///< Alignment and obstacle corner markers.
    MaterialPtr pointer;       ///< The floor pointer marker.
    MaterialPtr tipMarker;     ///< The controller tip marker.
    MaterialPtr ray;           ///< The pointing ray.
    MaterialPtr controller;    ///< The controller bodies.
    MaterialPtr heightHelper;  ///< Height cube and height capsule: translucent.

    // Obstacles.
    MaterialPtr obstacleDefault;   ///< Creation mode.
    MaterialPtr obstacleEditMode;  ///< The obstacle being edited.
    MaterialPtr obstacleDeleted;   ///< Until a deleted obstacle is destroyed.
    MaterialPtr obstacleMask;      ///< Outside creation mode: faint, so the room shows through.

    // Characters.
    MaterialPtr bodyDefault;        ///< Opaque body and sphere.
    MaterialPtr bodyTransparent;    ///< Body and sphere below full opacity.
    MaterialPtr bodyEditMode;       ///< The body of the character being edited.
    MaterialPtr bodyDeleted;        ///< Until a deleted character is destroyed.
    MaterialPtr joint;              ///< The joints of the human figure.
    MaterialPtr trail;              ///< The trail trace; transparent so its alpha shows.
    MaterialPtr rewindTrail;        ///< The recorded path behind a character.
    MaterialPtr activeRewindTrail;  ///< The selected recorded path.

    // Environment.
    MaterialPtr destinationIndicator;  ///< The vertical line over a destination.
    MaterialPtr fire;                  ///< The fire's particles and its glowing base.
    MaterialPtr arcadeCabinet;
    MaterialPtr arcadeScreen;
    MaterialPtr arcadeTrim;

    // The passthrough stand-in room and its model.
    MaterialPtr roomFloor;
    MaterialPtr roomWall;
    MaterialPtr wood;
    MaterialPtr fabric;
    MaterialPtr metal;
    MaterialPtr roomModel;  ///< The model placed by the object alignment: translucent edges.

    // Panels.
    MaterialPtr panel;

    /// Every material with its colour.
    [[nodiscard]] static Materials Create();
    /// Clearly distinct character colours, one per character in turn.
    [[nodiscard]] static std::vector<platform::Rgba> CharacterColors();

private:
    static MaterialPtr Make(std::string name, platform::Rgba color, platform::Material::Kind kind,
                            bool lit = true);
};

}  // namespace roomevac
