#pragma once

#include <openxr/openxr.h>

#include <array>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace platform {

/// The Meta extensions the services of this folder use; the session owner enables those the runtime
/// offers. Each one missing only takes away the service that needs it.
inline constexpr std::array<const char*, 6> FB_EXTENSION_NAMES{XR_FB_PASSTHROUGH_EXTENSION_NAME,
                                                               XR_FB_SPATIAL_ENTITY_EXTENSION_NAME,
                                                               XR_FB_SPATIAL_ENTITY_STORAGE_EXTENSION_NAME,
                                                               XR_FB_SPATIAL_ENTITY_QUERY_EXTENSION_NAME,
                                                               XR_FB_SPATIAL_ENTITY_CONTAINER_EXTENSION_NAME,
                                                               XR_FB_SCENE_EXTENSION_NAME};

/// The Meta spatial-entity and scene functions of an instance; a function stays null when its extension
/// is not enabled.
struct OpenXrFbFunctions {
    PFN_xrCreateSpatialAnchorFB createSpatialAnchor = nullptr;
    PFN_xrGetSpaceUuidFB getSpaceUuid = nullptr;
    PFN_xrEnumerateSpaceSupportedComponentsFB enumerateSpaceSupportedComponents = nullptr;
    PFN_xrSetSpaceComponentStatusFB setSpaceComponentStatus = nullptr;
    PFN_xrGetSpaceComponentStatusFB getSpaceComponentStatus = nullptr;
    PFN_xrSaveSpaceFB saveSpace = nullptr;
    PFN_xrEraseSpaceFB eraseSpace = nullptr;
    PFN_xrQuerySpacesFB querySpaces = nullptr;
    PFN_xrRetrieveSpaceQueryResultsFB retrieveSpaceQueryResults = nullptr;
    PFN_xrGetSpaceContainerFB getSpaceContainer = nullptr;
    PFN_xrGetSpaceBoundingBox2DFB getSpaceBoundingBox2D = nullptr;
    PFN_xrGetSpaceBoundingBox3DFB getSpaceBoundingBox3D = nullptr;
    PFN_xrGetSpaceSemanticLabelsFB getSpaceSemanticLabels = nullptr;

    [[nodiscard]] static OpenXrFbFunctions Load(XrInstance instance);

    [[nodiscard]] bool HasAnchors() const {
        return createSpatialAnchor != nullptr && setSpaceComponentStatus != nullptr &&
               getSpaceComponentStatus != nullptr && saveSpace != nullptr && eraseSpace != nullptr &&
               querySpaces != nullptr && retrieveSpaceQueryResults != nullptr;
    }
    [[nodiscard]] bool HasScene() const {
        return querySpaces != nullptr && retrieveSpaceQueryResults != nullptr &&
               getSpaceContainer != nullptr && setSpaceComponentStatus != nullptr &&
               getSpaceComponentStatus != nullptr && enumerateSpaceSupportedComponents != nullptr &&
               getSpaceBoundingBox2D != nullptr && getSpaceBoundingBox3D != nullptr &&
               getSpaceSemanticLabels != nullptr;
    }
};

}  // namespace platform
