// XR_FB_hand_tracking_aim over the runtime's hand tracking: the hand aims from its index fingertip along
// its palm, a pose the application can tell from any it would work out from the joints itself.

#include <openxr/openxr.h>

#include "LayerHooks.h"
#include "LayerState.h"

namespace fblayer {

XrResult XRAPI_CALL LocateHandJoints(XrHandTrackerEXT tracker, const XrHandJointsLocateInfoEXT* info,
                                     XrHandJointLocationsEXT* locations) {
    State& state = TheState();
    if (state.next.locateHandJoints == nullptr)
        return XR_ERROR_FUNCTION_UNSUPPORTED;
    if (locations == nullptr)
        return state.next.locateHandJoints(tracker, info, locations);
    // Ours is taken out of the chain the runtime sees, and put back.
    XrHandTrackingAimStateFB* aim = nullptr;
    auto* link = reinterpret_cast<XrBaseOutStructure*>(locations);
    while (link->next != nullptr) {
        if (static_cast<int64_t>(link->next->type) == registry::XR_TYPE_HAND_TRACKING_AIM_STATE_FB) {
            aim = reinterpret_cast<XrHandTrackingAimStateFB*>(link->next);
            link->next = link->next->next;
            break;
        }
        link = link->next;
    }
    const XrResult result = state.next.locateHandJoints(tracker, info, locations);
    bool offered = false;
    {
        const Lock lock(state.mutex);
        offered = state.enabled.count(XR_FB_HAND_TRACKING_AIM_EXTENSION_NAME) > 0;
        // Joints in a stage space that a recentring moved lie where the moved stage puts them.
        const XrPosef back = Inverse(CorrectionOf(state, info != nullptr ? info->baseSpace : XR_NULL_HANDLE));
        for (uint32_t i = 0; XR_SUCCEEDED(result) && i < locations->jointCount; ++i)
            locations->jointLocations[i].pose = Compose(back, locations->jointLocations[i].pose);
    }
    if (aim == nullptr)
        return result;
    aim->next = link->next;
    link->next = reinterpret_cast<XrBaseOutStructure*>(aim);
    aim->status = 0;
    if (!offered || XR_FAILED(result) || locations->isActive == XR_FALSE ||
        locations->jointCount <= XR_HAND_JOINT_INDEX_TIP_EXT)
        return result;
    const XrHandJointLocationEXT& tip = locations->jointLocations[XR_HAND_JOINT_INDEX_TIP_EXT];
    const XrHandJointLocationEXT& palm = locations->jointLocations[XR_HAND_JOINT_PALM_EXT];
    aim->aimPose = {palm.pose.orientation, tip.pose.position};
    aim->status = FROM_REGISTRY(XR_HAND_TRACKING_AIM_COMPUTED_BIT_FB) |
                  FROM_REGISTRY(XR_HAND_TRACKING_AIM_VALID_BIT_FB);
    return result;
}

}  // namespace fblayer
