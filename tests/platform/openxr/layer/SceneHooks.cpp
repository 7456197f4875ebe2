// XR_FB_spatial_entity_container and XR_FB_scene: the served room and its parts.

#include <openxr/openxr.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {

// XR_FB_spatial_entity_container and XR_FB_scene ------------------------------------------------

XrResult XRAPI_CALL GetSpaceContainer(XrSession /*session*/, XrSpace space, XrSpaceContainerFB* container) {
    // The structure comes from the caller with its type and capacity filled in, so both this check
    // and FillArray read it before anything is written to it.
    if (container == nullptr || container->type != FROM_REGISTRY(XR_TYPE_SPACE_CONTAINER_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    // The two errors differ on purpose of the lookup: a space the layer does not know is an
    // invalid handle, while a known anchor or element merely lacks the container component.
    if (entity->kind != EntityKind::room)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    std::vector<XrUuidEXT> uuids;
    for (const auto& element : state.scene.elements)
        uuids.push_back(element.uuid);
    // With 6 elements, capacity 0 returns success and a count of 6, capacity 4 returns the size
    // error with the count still 6, and capacity 6 or more copies all the uuids in scene order.
    return FillArray(uuids, container->uuidCapacityInput, &container->uuidCountOutput, container->uuids);
}

/// Copies the bounds the element of `space` has in `member` (2D or 3D); none: not supported.
template <class Box, class Member>
XrResult CopyBounds(XrSpace space, Box* box, Member member) {
    // `member` is a pointer to one of the optional boxes of SceneElement, so one body serves both
    // the 2D and the 3D call.
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    // The order matters: the element must be known to exist before its member is read. An unknown
    // space, an anchor, the room and a null `box` all get the same error here.
    if (element == nullptr || !(element->*member) || box == nullptr) {
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    }
    *box = *(element->*member);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL GetSpaceBoundingBox2D(XrSession /*session*/, XrSpace space, XrRect2Df* box) {
    return CopyBounds(space, box, &SceneElement::boundingBox2D);
}

XrResult XRAPI_CALL GetSpaceBoundingBox3D(XrSession /*session*/, XrSpace space, XrRect3DfFB* box) {
    return CopyBounds(space, box, &SceneElement::boundingBox3D);
}

XrResult XRAPI_CALL GetSpaceSemanticLabels(XrSession /*session*/, XrSpace space, XrSemanticLabelsFB* labels) {
    if (labels == nullptr || labels->type != FROM_REGISTRY(XR_TYPE_SEMANTIC_LABELS_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    if (element == nullptr)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    std::vector<char> text(element->labels.begin(), element->labels.end());
    // The terminator is part of the text and of the count: the label "FLOOR" needs a buffer of 6
    // characters, not 5.
    text.push_back('\0');
    return FillArray(text, labels->bufferCapacityInput, &labels->bufferCountOutput, labels->buffer);
}

XrResult XRAPI_CALL GetSpaceBoundary2D(XrSession /*session*/, XrSpace space, XrBoundary2DFB* boundary) {
    if (boundary == nullptr || boundary->type != FROM_REGISTRY(XR_TYPE_BOUNDARY_2D_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const SceneElement* element = SceneElementOf(state, space);
    // The boundary is derived from the 2D box, so an element without that box has no boundary
    // either.
    if (element == nullptr || !element->boundingBox2D)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    const XrRect2Df& r = *element->boundingBox2D;
    const float x0 = r.offset.x;
    const float y0 = r.offset.y;
    const float x1 = x0 + r.extent.width;
    const float y1 = y0 + r.extent.height;
    // The corners run round the rectangle from its offset, without repeating the first. Offset
    // (-1, -2) with extent 2 by 4 gives (-1, -2), (1, -2), (1, 2), (-1, 2).
    const std::vector<XrVector2f> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return FillArray(corners, boundary->vertexCapacityInput, &boundary->vertexCountOutput,
                     boundary->vertices);
}

XrResult XRAPI_CALL GetSpaceRoomLayout(XrSession /*session*/, XrSpace space, XrRoomLayoutFB* layout) {
    if (layout == nullptr || layout->type != FROM_REGISTRY(XR_TYPE_ROOM_LAYOUT_FB))
        return XR_ERROR_VALIDATION_FAILURE;
    State& state = TheState();
    const Lock lock(state.mutex);
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr)
        return XR_ERROR_HANDLE_INVALID;
    if (entity->kind != EntityKind::room)
        return FROM_REGISTRY(XR_ERROR_SPACE_COMPONENT_NOT_SUPPORTED_FB);
    std::vector<XrUuidEXT> walls;
    // Cleared first, so that a scene without a floor or ceiling answers with zero uuids instead of
    // whatever the caller's structure held.
    layout->floorUuid = {};
    layout->ceilingUuid = {};
    for (const auto& element : state.scene.elements) {
        // The three tests are independent because an element may carry several labels. If several
        // elements are labelled FLOOR or CEILING the last one wins, while every WALL_FACE is
        // collected.
        if (HasLabel(element, "FLOOR"))
            layout->floorUuid = element.uuid;
        if (HasLabel(element, "CEILING"))
            layout->ceilingUuid = element.uuid;
        if (HasLabel(element, "WALL_FACE"))
            walls.push_back(element.uuid);
    }
    // Only the walls follow the two-call idiom. The floor and ceiling are already filled in by
    // now, even when the call just asks for the wall count or has too little room.
    return FillArray(walls, layout->wallUuidCapacityInput, &layout->wallUuidCountOutput, layout->wallUuids);
}

}  // namespace fblayer
