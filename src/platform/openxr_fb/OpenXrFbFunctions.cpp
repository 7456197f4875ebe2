/*
 * Fills a table of Meta function pointers by asking an OpenXR instance for each one by name. A
 * pointer the instance does not give keeps its null default, which HasAnchors() and HasScene()
 * look for.
 */
#include "platform/openxr_fb/OpenXrFbFunctions.h"

namespace platform {
namespace {

// F is deduced from the field passed in, so the cast gives the generic pointer that field's own
// signature. The compiler cannot check that name and field belong together; each call has to pair
// them correctly.
template <typename F>
void Fetch(XrInstance instance, const char* name, F& function) {
    PFN_xrVoidFunction found = nullptr;
    if (XR_SUCCEEDED(xrGetInstanceProcAddr(instance, name, &found))) {
        function = reinterpret_cast<F>(found);
    }
}

}  // namespace

OpenXrFbFunctions OpenXrFbFunctions::Load(XrInstance instance) {
    OpenXrFbFunctions fb;
    // Without an instance the table comes back all null, so both Has checks answer false.
    if (instance == XR_NULL_HANDLE) {
        return fb;
    }
    Fetch(instance, "xrCreateSpatialAnchorFB", fb.createSpatialAnchor);
    Fetch(instance, "xrGetSpaceUuidFB", fb.getSpaceUuid);
    Fetch(instance, "xrEnumerateSpaceSupportedComponentsFB", fb.enumerateSpaceSupportedComponents);
    Fetch(instance, "xrSetSpaceComponentStatusFB", fb.setSpaceComponentStatus);
    Fetch(instance, "xrGetSpaceComponentStatusFB", fb.getSpaceComponentStatus);
    Fetch(instance, "xrSaveSpaceFB", fb.saveSpace);
    Fetch(instance, "xrEraseSpaceFB", fb.eraseSpace);
    Fetch(instance, "xrQuerySpacesFB", fb.querySpaces);
    Fetch(instance, "xrRetrieveSpaceQueryResultsFB", fb.retrieveSpaceQueryResults);
    Fetch(instance, "xrGetSpaceContainerFB", fb.getSpaceContainer);
    Fetch(instance, "xrGetSpaceBoundingBox2DFB", fb.getSpaceBoundingBox2D);
    Fetch(instance, "xrGetSpaceBoundingBox3DFB", fb.getSpaceBoundingBox3D);
    Fetch(instance, "xrGetSpaceSemanticLabelsFB", fb.getSpaceSemanticLabels);
    return fb;
}

}  // namespace platform
