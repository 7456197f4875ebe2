/*
 * Turns the OpenXR runtime's actions, spaces and hand joints into one State snapshot per frame,
 * which the getters then answer from without calling the runtime. The constructor sets things up
 * in the order OpenXR demands: hand paths, actions, suggested bindings, the attach, then spaces
 * and hand trackers. RefreshFrame syncs the actions before it locates poses and takes the time
 * from the context, which must hold the frame's predicted display time by then. The arrays of two
 * share one index, 0 for the left hand and 1 for the right. Optional features that are absent
 * leave null handles behind, and later steps test for those.
 */
#include "platform/openxr/OpenXrXrInput.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/openxr/OpenXrError.h"
#include "platform/openxr/OpenXrPose.h"
#include "platform/openxr/OpenXrSession.h"
#include "platform/scene/Log.h"
#include "platform/xr/XrHandBone.h"

namespace platform {
namespace {

constexpr std::array<const char*, 2> HAND_PATHS{"/user/hand/left", "/user/hand/right"};

/// The XR_EXT_hand_tracking joint each bone of XrHandBone order is read from. The OpenXR hand has no
/// forearm bone and one thumb joint less: the wrist and the thumb's metacarpal stand in twice.
constexpr std::array<XrHandJointEXT, XR_HAND_BONE_COUNT> BONE_JOINTS{
    XR_HAND_JOINT_WRIST_EXT,
    XR_HAND_JOINT_WRIST_EXT,
    XR_HAND_JOINT_THUMB_METACARPAL_EXT,
    XR_HAND_JOINT_THUMB_METACARPAL_EXT,
    XR_HAND_JOINT_THUMB_PROXIMAL_EXT,
    XR_HAND_JOINT_THUMB_DISTAL_EXT,
    XR_HAND_JOINT_INDEX_PROXIMAL_EXT,
    XR_HAND_JOINT_INDEX_INTERMEDIATE_EXT,
    XR_HAND_JOINT_INDEX_DISTAL_EXT,
    XR_HAND_JOINT_MIDDLE_PROXIMAL_EXT,
    XR_HAND_JOINT_MIDDLE_INTERMEDIATE_EXT,
    XR_HAND_JOINT_MIDDLE_DISTAL_EXT,
    XR_HAND_JOINT_RING_PROXIMAL_EXT,
    XR_HAND_JOINT_RING_INTERMEDIATE_EXT,
    XR_HAND_JOINT_RING_DISTAL_EXT,
    XR_HAND_JOINT_LITTLE_METACARPAL_EXT,
    XR_HAND_JOINT_LITTLE_PROXIMAL_EXT,
    XR_HAND_JOINT_LITTLE_INTERMEDIATE_EXT,
    XR_HAND_JOINT_LITTLE_DISTAL_EXT,
    XR_HAND_JOINT_THUMB_TIP_EXT,
    XR_HAND_JOINT_INDEX_TIP_EXT,
    XR_HAND_JOINT_MIDDLE_TIP_EXT,
    XR_HAND_JOINT_RING_TIP_EXT,
    XR_HAND_JOINT_LITTLE_TIP_EXT,
};

// Both bits must be set, so callers compare the masked flags with the whole mask; a non-zero test
// would accept a position without an orientation. The bits say valid, not tracked, so a pose the
// runtime infers while tracking is lost still passes.
constexpr XrSpaceLocationFlags POSE_VALID =
    XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;

XrPath ToPath(XrInstance instance, const std::string& text) {
    XrPath path = XR_NULL_PATH;
    CHECK_XR(xrStringToPath(instance, text.c_str(), &path), text);
    return path;
}

// Extension functions are looked up at run time because the loader need not export them. Function
// must be the PFN type that belongs to the name: the cast below checks nothing.
template <typename Function>
Function InstanceFunction(XrInstance instance, const char* name) {
    Function function = nullptr;
    CHECK_XR(xrGetInstanceProcAddr(instance, name, reinterpret_cast<PFN_xrVoidFunction*>(&function)), name);
    return function;
}

}  // namespace

// The hand paths come first because CreateActions lists them as subaction paths. Actions and
// bindings must be complete before the attach, since an attached action set can no longer be
// changed and later suggestions are refused.
OpenXrXrInput::OpenXrXrInput(OpenXrSession& xrSession) : session(xrSession) {
    const XrInstance instance = session.GetContext().instance;
    for (std::size_t side = 0; side < 2; ++side) {
        hands[side] = ToPath(instance, HAND_PATHS[side]);
    }
    CreateActions();
    SuggestBindings();
    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &actionSet;
    CHECK_XR(xrAttachSessionActionSets(session.GetContext().session, &attach));
    CreateSpaces();
    CreateHandTrackers();
}

// Null handles are expected here, for example handAimSpaces without XR_EXT_hand_interaction or the
// trackers on a system without hand tracking, and are skipped.
OpenXrXrInput::~OpenXrXrInput() {
    for (XrHandTrackerEXT tracker : handTrackers) {
        if (tracker != XR_NULL_HANDLE && destroyHandTracker != nullptr) {
            destroyHandTracker(tracker);
        }
    }
    for (XrSpace space : {aimSpaces[0], aimSpaces[1], gripSpaces[0], gripSpaces[1], handAimSpaces[0],
                          handAimSpaces[1], viewSpace}) {
        if (space != XR_NULL_HANDLE) {
            xrDestroySpace(space);
        }
    }
    if (actionSet != XR_NULL_HANDLE) {
        xrDestroyActionSet(actionSet);  // destroys its actions
    }
}

void OpenXrXrInput::CreateActions() {
    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::strcpy(setInfo.actionSetName, "roomevac");
    std::strcpy(setInfo.localizedActionSetName, "RoomEvac");
    CHECK_XR(xrCreateActionSet(session.GetContext().instance, &setInfo, &actionSet));
    // Both hands are given as subaction paths, so one action can be read per side, as ReadBool and
    // ReadFloat do with hands[side]. strcpy checks no length: a name must fit OpenXR's fixed array
    // with its terminator.
    const auto create = [this](XrAction& action, const char* name, const char* shown, XrActionType type) {
        XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
        std::strcpy(info.actionName, name);
        std::strcpy(info.localizedActionName, shown);
        info.actionType = type;
        info.countSubactionPaths = static_cast<std::uint32_t>(hands.size());
        info.subactionPaths = hands.data();
        CHECK_XR(xrCreateAction(actionSet, &info, &action), name);
    };
    // The type ties an action to its reader: floats go through ReadFloat, booleans through
    // ReadBool, the vector through ReadActions, poses through action spaces. Reading with another
    // type's call fails, and the control would look released.
    create(aimAction, "aim", "Aim", XR_ACTION_TYPE_POSE_INPUT);
    create(gripPoseAction, "grip_pose", "Grip pose", XR_ACTION_TYPE_POSE_INPUT);
    create(triggerAction, "trigger", "Index trigger", XR_ACTION_TYPE_FLOAT_INPUT);
    create(squeezeAction, "squeeze", "Grip", XR_ACTION_TYPE_FLOAT_INPUT);
    create(stickAction, "thumbstick", "Thumbstick", XR_ACTION_TYPE_VECTOR2F_INPUT);
    create(stickClickAction, "thumbstick_click", "Thumbstick click", XR_ACTION_TYPE_BOOLEAN_INPUT);
    create(primaryAction, "primary", "Primary button (A, X)", XR_ACTION_TYPE_BOOLEAN_INPUT);
    create(secondaryAction, "secondary", "Secondary button (B, Y)", XR_ACTION_TYPE_BOOLEAN_INPUT);
    create(menuAction, "menu", "Menu button", XR_ACTION_TYPE_BOOLEAN_INPUT);
    if (session.GetContext().HasExtension("XR_EXT_hand_interaction")) {
        create(handAimAction, "hand_aim", "Hand pointer", XR_ACTION_TYPE_POSE_INPUT);
    }
}

// The runtime picks the profile that suits the device in use. An action without a binding there
// reads as inactive, which becomes false or 0: with the simple controller this holds for the
// squeeze, the stick and the secondary button.
void OpenXrXrInput::SuggestBindings() {
    const XrInstance instance = session.GetContext().instance;
    using Binding = std::pair<XrAction, const char*>;
    // One call must carry a profile's whole list, as a further call for the same profile replaces
    // the earlier suggestions.
    const auto suggest = [instance](const char* profile, const std::vector<Binding>& bindings) {
        std::vector<XrActionSuggestedBinding> suggested;
        suggested.reserve(bindings.size());
        for (const auto& [action, path] : bindings) {
            suggested.push_back({action, ToPath(instance, path)});
        }
        XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        info.interactionProfile = ToPath(instance, profile);
        info.countSuggestedBindings = static_cast<std::uint32_t>(suggested.size());
        info.suggestedBindings = suggested.data();
        CHECK_XR(xrSuggestInteractionProfileBindings(instance, &info), profile);
    };
    // X and A share primaryAction, Y and B share secondaryAction, and the subaction path tells the
    // hands apart. The menu is bound for the left hand alone, so state.menu[1] stays false with
    // this profile.
    suggest("/interaction_profiles/oculus/touch_controller",
            {{aimAction, "/user/hand/left/input/aim/pose"},
             {aimAction, "/user/hand/right/input/aim/pose"},
             {gripPoseAction, "/user/hand/left/input/grip/pose"},
             {gripPoseAction, "/user/hand/right/input/grip/pose"},
             {triggerAction, "/user/hand/left/input/trigger/value"},
             {triggerAction, "/user/hand/right/input/trigger/value"},
             {squeezeAction, "/user/hand/left/input/squeeze/value"},
             {squeezeAction, "/user/hand/right/input/squeeze/value"},
             {stickAction, "/user/hand/left/input/thumbstick"},
             {stickAction, "/user/hand/right/input/thumbstick"},
             {stickClickAction, "/user/hand/left/input/thumbstick/click"},
             {stickClickAction, "/user/hand/right/input/thumbstick/click"},
             {primaryAction, "/user/hand/left/input/x/click"},
             {primaryAction, "/user/hand/right/input/a/click"},
             {secondaryAction, "/user/hand/left/input/y/click"},
             {secondaryAction, "/user/hand/right/input/b/click"},
             {menuAction, "/user/hand/left/input/menu/click"}});
    // Two buttons a hand: select pulls the trigger; the left menu is the menu, the right one button A.
    suggest("/interaction_profiles/khr/simple_controller",
            {{aimAction, "/user/hand/left/input/aim/pose"},
             {aimAction, "/user/hand/right/input/aim/pose"},
             {gripPoseAction, "/user/hand/left/input/grip/pose"},
             {gripPoseAction, "/user/hand/right/input/grip/pose"},
             {triggerAction, "/user/hand/left/input/select/click"},
             {triggerAction, "/user/hand/right/input/select/click"},
             {menuAction, "/user/hand/left/input/menu/click"},
             {primaryAction, "/user/hand/right/input/menu/click"}});
    // handAimAction is null unless CreateActions found the extension. Without it the runtime does
    // not support this profile's path, and the suggestion would fail.
    if (handAimAction != XR_NULL_HANDLE) {
        suggest("/interaction_profiles/ext/hand_interaction_ext",
                {{handAimAction, "/user/hand/left/input/aim/pose"},
                 {handAimAction, "/user/hand/right/input/aim/pose"}});
    }
}

// A pose action is read through a space, so each one gets a space per hand, made once here and
// located every frame. Without handAimAction its spaces stay null.
void OpenXrXrInput::CreateSpaces() {
    const XrSession xrSession = session.GetContext().session;
    for (std::size_t side = 0; side < 2; ++side) {
        for (auto [action, space] :
             {std::pair{aimAction, &aimSpaces[side]}, std::pair{gripPoseAction, &gripSpaces[side]},
              std::pair{handAimAction, &handAimSpaces[side]}}) {
            if (action == XR_NULL_HANDLE) {
                continue;
            }
            XrActionSpaceCreateInfo info{XR_TYPE_ACTION_SPACE_CREATE_INFO};
            info.action = action;
            info.subactionPath = hands[side];
            // The struct starts zeroed, and a quaternion of four zeros is no rotation, so the
            // runtime would reject the pose. With w = 1 the offset is the identity.
            info.poseInActionSpace.orientation.w = 1.0F;
            CHECK_XR(xrCreateActionSpace(xrSession, &info, space));
        }
    }
    XrReferenceSpaceCreateInfo view{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    view.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    view.poseInReferenceSpace.orientation.w = 1.0F;
    CHECK_XR(xrCreateReferenceSpace(xrSession, &view, &viewSpace));
}

// Hand tracking is optional, so a runtime or headset without it ends this early and without an
// exception. The trackers then stay null, HasHandTracking answers false and LocateHands leaves
// both hands empty.
void OpenXrXrInput::CreateHandTrackers() {
    const OpenXrContext& context = session.GetContext();
    if (!context.HasExtension(XR_EXT_HAND_TRACKING_EXTENSION_NAME)) {
        return;
    }
    XrSystemHandTrackingPropertiesEXT handProperties{XR_TYPE_SYSTEM_HAND_TRACKING_PROPERTIES_EXT};
    XrSystemProperties properties{XR_TYPE_SYSTEM_PROPERTIES};
    // An enabled extension does not mean that this system can track hands, so the system is asked
    // through the chained struct. If it is left unfilled, it reads as unsupported.
    properties.next = &handProperties;
    if (XR_FAILED(xrGetSystemProperties(context.instance, context.systemId, &properties)) ||
        handProperties.supportsHandTracking == XR_FALSE) {
        return;
    }
    const auto create =
        InstanceFunction<PFN_xrCreateHandTrackerEXT>(context.instance, "xrCreateHandTrackerEXT");
    // Kept as members, unlike `create`, because LocateHands and the destructor call them later.
    locateHandJoints = InstanceFunction<PFN_xrLocateHandJointsEXT>(context.instance, "xrLocateHandJointsEXT");
    destroyHandTracker =
        InstanceFunction<PFN_xrDestroyHandTrackerEXT>(context.instance, "xrDestroyHandTrackerEXT");
    for (std::size_t side = 0; side < 2; ++side) {
        XrHandTrackerCreateInfoEXT info{XR_TYPE_HAND_TRACKER_CREATE_INFO_EXT};
        info.hand = side == 0 ? XR_HAND_LEFT_EXT : XR_HAND_RIGHT_EXT;
        info.handJointSet = XR_HAND_JOINT_SET_DEFAULT_EXT;
        if (XR_FAILED(create(context.session, &info, &handTrackers[side]))) {
            Log::Warning("OpenXR: hand tracking is offered but a hand tracker cannot be made");
            handTrackers = {};
            return;
        }
    }
}

// Reads the state of the last xrSyncActions, so the answer changes only after another sync. A
// failed call, an inactive action and a released button come out the same, as false.
bool OpenXrXrInput::ReadBool(XrAction action, std::size_t side) const {
    XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
    info.action = action;
    info.subactionPath = hands[side];
    XrActionStateBoolean value{XR_TYPE_ACTION_STATE_BOOLEAN};
    return XR_SUCCEEDED(xrGetActionStateBoolean(session.GetContext().session, &info, &value)) &&
           value.isActive == XR_TRUE && value.currentState == XR_TRUE;
}

// Gives 0 for a failed call or an inactive action. A boolean source bound to a float action
// arrives as 0 or 1, so the simple controller's select click reads as a fully pulled or released
// trigger.
float OpenXrXrInput::ReadFloat(XrAction action, std::size_t side) const {
    XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
    info.action = action;
    info.subactionPath = hands[side];
    XrActionStateFloat value{XR_TYPE_ACTION_STATE_FLOAT};
    if (XR_FAILED(xrGetActionStateFloat(session.GetContext().session, &info, &value)) ||
        value.isActive != XR_TRUE) {
        return 0.0F;
    }
    return std::clamp(value.currentState, 0.0F, 1.0F);
}

// ReadActions goes first because LocateControllers and LocateHandAim ask whether their pose
// actions are active, which changes only with a sync. The locating steps share one time, so head,
// controllers and hands belong to the same moment.
void OpenXrXrInput::RefreshFrame() {
    if (!session.IsRunning()) {
        // Nothing is held while the headset is off; the last poses stay where they were.
        State idle;
        // What is not copied falls back to its default: buttons false, axes 0, controllers not in
        // use, hand bones and pointers empty. Without these copies the head would jump to the
        // default height of 1.6 and the play area would be lost.
        idle.head = state.head;
        idle.aims = state.aims;
        idle.gripPoses = state.gripPoses;
        idle.playArea = state.playArea;
        state = idle;
        return;
    }
    const XrTime time = session.GetContext().predictedDisplayTime;
    ReadActions();
    LocateHead(time);
    LocateControllers(time);
    LocateHands(time);
    ReadPlayArea();
}

void OpenXrXrInput::ReadActions() {
    XrActiveActionSet active{actionSet, XR_NULL_PATH};
    XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    // Not focused (XR_SESSION_NOT_FOCUSED): every action reads inactive, so nothing is held.
    xrSyncActions(session.GetContext().session, &sync);
    for (std::size_t side = 0; side < 2; ++side) {
        state.primary[side] = ReadBool(primaryAction, side);
        state.secondary[side] = ReadBool(secondaryAction, side);
        state.menu[side] = ReadBool(menuAction, side);
        state.stickClicks[side] = ReadBool(stickClickAction, side);
        state.triggers[side] = ReadFloat(triggerAction, side);
        state.grips[side] = ReadFloat(squeezeAction, side);
        XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
        info.action = stickAction;
        info.subactionPath = hands[side];
        XrActionStateVector2f stick{XR_TYPE_ACTION_STATE_VECTOR2F};
        const bool read =
            XR_SUCCEEDED(xrGetActionStateVector2f(session.GetContext().session, &info, &stick)) &&
            stick.isActive == XR_TRUE;
        // Each axis is limited by itself: (1.02, -0.3) becomes (1, -0.3), while (1, 1) passes
        // unchanged although its length is about 1.41. A stick that cannot be read is centred, not
        // left at its last value.
        state.sticks[side] = read ? Vec2{std::clamp(stick.currentState.x, -1.0F, 1.0F),
                                         std::clamp(stick.currentState.y, -1.0F, 1.0F)}
                                  : Vec2{};
    }
}

// Keeps the previous head pose when the runtime gives no valid one, so a moment without tracking
// freezes the head instead of resetting it.
void OpenXrXrInput::LocateHead(XrTime time) {
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    if (XR_SUCCEEDED(xrLocateSpace(viewSpace, session.GetContext().baseSpace, time, &location)) &&
        (location.locationFlags & POSE_VALID) == POSE_VALID) {
        state.head = FromXr(location.pose);
    }
}

void OpenXrXrInput::LocateControllers(XrTime time) {
    for (std::size_t side = 0; side < 2; ++side) {
        XrActionStatePose active{XR_TYPE_ACTION_STATE_POSE};
        XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
        info.action = aimAction;
        info.subactionPath = hands[side];
        const bool bound = XR_SUCCEEDED(xrGetActionStatePose(session.GetContext().session, &info, &active)) &&
                           active.isActive == XR_TRUE;
        XrSpaceLocation aim{XR_TYPE_SPACE_LOCATION};
        const bool located =
            bound &&
            XR_SUCCEEDED(xrLocateSpace(aimSpaces[side], session.GetContext().baseSpace, time, &aim)) &&
            (aim.locationFlags & POSE_VALID) == POSE_VALID;
        // In use means that the aim was located this frame, and IsButtonHeld depends on it. The
        // aim keeps its last value when this turns false, so GetControllerPose alone does not tell
        // whether a pose is fresh.
        state.inUse[side] = located;
        if (located) {
            state.aims[side] = FromXr(aim.pose);
        }
        XrSpaceLocation grip{XR_TYPE_SPACE_LOCATION};
        // The grip is located on its own and does not affect inUse: either pose can be fresh while
        // the other keeps its last value.
        if (bound &&
            XR_SUCCEEDED(xrLocateSpace(gripSpaces[side], session.GetContext().baseSpace, time, &grip)) &&
            (grip.locationFlags & POSE_VALID) == POSE_VALID) {
            state.gripPoses[side] = FromXr(grip.pose);
        }
    }
}

// The results are cleared first, so each `continue` leaves an absent hand with no bones, pointer
// or pinch. Unlike controller poses, hand poses are not held over from the previous frame.
void OpenXrXrInput::LocateHands(XrTime time) {
    for (std::size_t side = 0; side < 2; ++side) {
        state.handBones[side].clear();
        state.handPointers[side].reset();
        state.pinching[side] = false;
        // Hands are input: only the focused application reads them, whatever the runtime hands out.
        if (handTrackers[side] == XR_NULL_HANDLE || !session.IsFocused()) {
            continue;
        }
        std::array<XrHandJointLocationEXT, XR_HAND_JOINT_COUNT_EXT> joints{};
        XrHandJointLocationsEXT locations{XR_TYPE_HAND_JOINT_LOCATIONS_EXT};
        locations.jointCount = XR_HAND_JOINT_COUNT_EXT;
        locations.jointLocations = joints.data();
        XrHandTrackingAimStateFB aim{XR_TYPE_HAND_TRACKING_AIM_STATE_FB};
        // Chained only where the extension is enabled. Otherwise aim.status keeps its initial 0,
        // the AIMED test below fails and the next source is tried.
        if (session.GetContext().HasExtension(XR_FB_HAND_TRACKING_AIM_EXTENSION_NAME)) {
            locations.next = &aim;
        }
        XrHandJointsLocateInfoEXT info{XR_TYPE_HAND_JOINTS_LOCATE_INFO_EXT};
        info.baseSpace = session.GetContext().baseSpace;
        info.time = time;
        if (XR_FAILED(locateHandJoints(handTrackers[side], &info, &locations)) ||
            locations.isActive == XR_FALSE) {
            continue;
        }
        const auto valid = [&joints](XrHandJointEXT joint) {
            return (joints[joint].locationFlags & POSE_VALID) == POSE_VALID;
        };
        if (!valid(XR_HAND_JOINT_WRIST_EXT) || !valid(XR_HAND_JOINT_INDEX_TIP_EXT)) {
            continue;
        }
        std::vector<Pose>& bones = state.handBones[side];
        // Pushing in the order of BONE_JOINTS is what lets BoneIndex address the result. A joint
        // that stands in twice gives two equal poses.
        for (XrHandJointEXT joint : BONE_JOINTS) {
            bones.push_back(FromXr(joints[joint].pose));
        }
        // The runtime's aim (it knows the hand's reach and steadies it), else from the index knuckle
        // along the palm, fingers forward.
        constexpr XrHandTrackingAimFlagsFB AIMED =
            XR_HAND_TRACKING_AIM_COMPUTED_BIT_FB | XR_HAND_TRACKING_AIM_VALID_BIT_FB;
        if ((aim.status & AIMED) == AIMED) {
            state.handPointers[side] = FromXr(aim.aimPose);
        } else if (const std::optional<Pose> aimed = LocateHandAim(side, time); aimed.has_value()) {
            state.handPointers[side] = aimed;
        } else {
            state.handPointers[side] = Pose{bones[BoneIndex(XrHandBone::index1)].position,
                                            FromXr(joints[XR_HAND_JOINT_PALM_EXT].pose.orientation)};
        }
        // The comparison is strict: tips 0.015 apart pinch, tips 0.03 apart do not. It reads the
        // bones pushed above, so it must follow that loop.
        state.pinching[side] =
            Vec3::Distance(bones[BoneIndex(XrHandBone::thumbTip)].position,
                           bones[BoneIndex(XrHandBone::indexTip)].position) < PINCH_DISTANCE;
    }
}

// Gives none when the action does not exist or is inactive, or when the pose lacks a valid
// position or orientation; LocateHands then falls back to the knuckle.
std::optional<Pose> OpenXrXrInput::LocateHandAim(std::size_t side, XrTime time) const {
    if (handAimAction == XR_NULL_HANDLE) {
        return std::nullopt;
    }
    XrActionStatePose active{XR_TYPE_ACTION_STATE_POSE};
    XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO};
    info.action = handAimAction;
    info.subactionPath = hands[side];
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    if (XR_FAILED(xrGetActionStatePose(session.GetContext().session, &info, &active)) ||
        active.isActive != XR_TRUE ||
        XR_FAILED(xrLocateSpace(handAimSpaces[side], session.GetContext().baseSpace, time, &location)) ||
        (location.locationFlags & POSE_VALID) != POSE_VALID) {
        return std::nullopt;
    }
    return FromXr(location.pose);
}

// Works only until it first succeeds: an outline once read is kept, and an attempt without bounds
// is repeated next frame. With a base space other than the stage the outline stays empty.
void OpenXrXrInput::ReadPlayArea() {
    if (!state.playArea.empty() || session.GetBaseSpaceType() != XR_REFERENCE_SPACE_TYPE_STAGE) {
        return;
    }
    XrExtent2Df bounds{};
    // Compared with XR_SUCCESS instead of using XR_SUCCEEDED, because XR_SPACE_BOUNDS_UNAVAILABLE
    // is a success code too, yet brings no usable size.
    if (xrGetReferenceSpaceBoundsRect(session.GetContext().session, XR_REFERENCE_SPACE_TYPE_STAGE, &bounds) !=
            XR_SUCCESS ||
        bounds.width <= 0.0F || bounds.height <= 0.0F) {
        return;
    }
    // The stage's bounds are a rectangle on its floor, centred at its origin.
    const float x = bounds.width * 0.5F;
    // The extent's height runs along z, not upwards. Bounds of 3 by 2 give x = 1.5 and z = 1, so
    // the outline is (-1.5, 0, -1), (1.5, 0, -1), (1.5, 0, 1), (-1.5, 0, 1), with the first corner
    // not repeated.
    const float z = bounds.height * 0.5F;
    state.playArea = {{-x, 0.0F, -z}, {x, 0.0F, -z}, {x, 0.0F, z}, {-x, 0.0F, z}};
}

// The button decides the side, and a controller that is not in use holds nothing, even if its
// action still reads as pressed. GetTrigger, GetGrip and GetThumbstick have no such gate.
bool OpenXrXrInput::IsButtonHeld(XrButton button) const {
    const std::size_t side = SideIndex(SideOf(button));
    if (!state.inUse[side]) {
        return false;
    }
    switch (button) {
        case XrButton::one:
        case XrButton::three:
            return state.primary[side];
        case XrButton::two:
        case XrButton::four:
            return state.secondary[side];
        case XrButton::start:
            return state.menu[side];
        case XrButton::leftStickClick:
        case XrButton::rightStickClick:
            return state.stickClicks[side];
    }
    return false;
}

}  // namespace platform
