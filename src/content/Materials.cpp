/*
 * Builds the scene's fixed set of shared materials and, separately, the list of colours for
 * people. Create passes a name, colour, blend kind and lighting flag for each slot to Make, which
 * allocates a new material and hands back shared ownership. The set is returned by value, but
 * copying it copies only the pointers, so a change made through one copy shows in all of them.
 */
#include "content/Materials.h"

#include <utility>

namespace roomevac {

using platform::Material;
using platform::Rgba;

Materials::MaterialPtr Materials::Make(std::string name, Rgba color, Material::Kind kind, bool lit) {
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    material->color = color;
    // The kind is stored as given and not derived from the colour's alpha, so each call has to
    // choose the two to match.
    material->kind = kind;
    material->lit = lit;
    return material;
}

Materials Materials::Create() {
    constexpr auto OPAQUE = Material::Kind::opaque;
    constexpr auto TRANSPARENT = Material::Kind::transparent;
    // Every pointer starts null here; a slot added to the class stays null until it gets its own
    // Make line below.
    Materials m;
    // Leaving out the last argument makes a material lit, as here; the grid on the next line
    // passes false.
    m.floor = Make("Floor", {0.25F, 0.55F, 0.95F, 0.35F}, TRANSPARENT);
    m.floorGrid = Make("FloorGrid", {0.45F, 0.75F, 1.0F, 0.6F}, TRANSPARENT, false);
    m.marker = Make("Marker", {1.0F, 0.85F, 0.1F, 1.0F}, OPAQUE, false);
    m.pointer = Make("Pointer", {0.1F, 0.9F, 1.0F, 0.9F}, TRANSPARENT, false);
    m.tipMarker = Make("TipMarker", {1.0F, 0.3F, 0.9F, 1.0F}, OPAQUE, false);
    m.ray = Make("Ray", {0.9F, 0.95F, 1.0F, 0.8F}, TRANSPARENT, false);
    m.controller = Make("Controller", {0.15F, 0.15F, 0.17F, 1.0F}, OPAQUE);
    m.heightHelper = Make("HeightHelper", {0.3F, 1.0F, 0.5F, 0.25F}, TRANSPARENT);

    m.obstacleDefault = Make("ObstacleDefault", {0.55F, 0.6F, 0.68F, 1.0F}, OPAQUE);
    m.obstacleEditMode = Make("ObstacleEditMode", {0.2F, 0.8F, 0.3F, 1.0F}, OPAQUE);
    m.obstacleDeleted = Make("ObstacleDeleted", {0.9F, 0.15F, 0.1F, 0.6F}, TRANSPARENT);
    // Same red, green and blue as obstacleDefault with alpha cut from 1.0 to 0.15, so a change of
    // hue belongs in both.
    m.obstacleMask = Make("ObstacleMask", {0.55F, 0.6F, 0.68F, 0.15F}, TRANSPARENT);

    m.bodyDefault = Make("BodyDefault", {0.8F, 0.8F, 0.8F, 1.0F}, OPAQUE);
    m.bodyTransparent = Make("BodyTransparent", {0.8F, 0.8F, 0.8F, 0.5F}, TRANSPARENT);
    m.bodyEditMode = Make("BodyEditMode", {0.2F, 0.8F, 0.3F, 1.0F}, OPAQUE);
    m.bodyDeleted = Make("BodyDeleted", {0.9F, 0.15F, 0.1F, 0.6F}, TRANSPARENT);
    // Transparent although its alpha is 1.0, so a renderer's own copy can be faded by lowering
    // alpha alone; the trail below works alike.
    m.joint = Make("Joint", {0.2F, 0.2F, 0.22F, 1.0F}, TRANSPARENT);
    m.trail = Make("Trail", {1.0F, 1.0F, 1.0F, 1.0F}, TRANSPARENT, false);
    m.rewindTrail = Make("RewindTrail", {1.0F, 1.0F, 1.0F, 0.6F}, TRANSPARENT, false);
    m.activeRewindTrail = Make("ActiveRewindTrail", {1.0F, 0.95F, 0.2F, 1.0F}, OPAQUE, false);

    m.destinationIndicator = Make("DestinationIndicator", {0.1F, 1.0F, 0.35F, 1.0F}, OPAQUE, false);
    m.fire = Make("Fire", {1.0F, 0.45F, 0.05F, 0.9F}, TRANSPARENT, false);
    m.arcadeCabinet = Make("ArcadeCabinet", {0.35F, 0.1F, 0.55F, 1.0F}, OPAQUE);
    m.arcadeScreen = Make("ArcadeScreen", {0.1F, 0.9F, 0.95F, 1.0F}, OPAQUE, false);
    m.arcadeTrim = Make("ArcadeTrim", {0.95F, 0.8F, 0.1F, 1.0F}, OPAQUE);

    m.roomFloor = Make("RoomFloor", {0.62F, 0.5F, 0.38F, 1.0F}, OPAQUE);
    m.roomWall = Make("RoomWall", {0.88F, 0.86F, 0.82F, 1.0F}, OPAQUE);
    m.wood = Make("Wood", {0.5F, 0.33F, 0.18F, 1.0F}, OPAQUE);
    m.fabric = Make("Fabric", {0.3F, 0.36F, 0.5F, 1.0F}, OPAQUE);
    m.metal = Make("Metal", {0.4F, 0.42F, 0.45F, 1.0F}, OPAQUE);
    m.roomModel = Make("RoomModel", {0.2F, 0.9F, 1.0F, 0.5F}, TRANSPARENT, false);

    m.panel = Make("Panel", {0.05F, 0.07F, 0.1F, 0.8F}, TRANSPARENT, false);
    return m;
}

// Each call returns a new list of eight opaque colours, independent of the materials; reordering
// entries changes which colour a given position yields.
std::vector<Rgba> Materials::CharacterColors() {
    // A palette that stays apart for colour-blind viewers, without the fire's orange-red.
    return {
        {0.0F, 0.45F, 0.7F, 1.0F},    // blue
        {0.9F, 0.6F, 0.0F, 1.0F},     // amber
        {0.0F, 0.62F, 0.45F, 1.0F},   // bluish green
        {0.8F, 0.47F, 0.65F, 1.0F},   // reddish purple
        {0.34F, 0.71F, 0.91F, 1.0F},  // sky blue
        {0.94F, 0.89F, 0.26F, 1.0F},  // yellow
        {0.55F, 0.35F, 0.2F, 1.0F},   // brown
        {0.45F, 0.45F, 0.45F, 1.0F},  // grey
    };
}

}  // namespace roomevac
