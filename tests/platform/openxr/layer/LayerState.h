#pragma once

// What the test layer keeps between calls, and the helpers its hooks share.

#include <openxr/openxr.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "FailurePlan.h"
#include "FrameCapture.h"
#include "HeadsetSimulation.h"
#include "LayerFiles.h"
#include "LayerMath.h"
#include "platform/openxr_fb/OpenXrFbExtensions.h"
#include "registry/FbRegistry.h"

/// The registry's value of an enumerant, in the type the application declares it with: what the layer
/// checks and answers never comes from the application's own header, so a wrong value there fails.
#define FROM_REGISTRY(name) static_cast<std::remove_cv_t<decltype(name)>>(registry::name)

namespace fblayer {

/// How late a completion that times out comes.
constexpr auto TIMEOUT_DELAY = std::chrono::milliseconds(200);
// Quaternions are in x, y, z, w order, so the 1 is w; with all four zero it would not be a
// rotation.
constexpr XrPosef IDENTITY{{0, 0, 0, 1}, {0, 0, 0}};

struct Next {
    PFN_xrGetInstanceProcAddr getInstanceProcAddr = nullptr;
    PFN_xrDestroyInstance destroyInstance = nullptr;
    PFN_xrGetSystemProperties getSystemProperties = nullptr;
    PFN_xrPollEvent pollEvent = nullptr;
    PFN_xrEndFrame endFrame = nullptr;
    PFN_xrCreateReferenceSpace createReferenceSpace = nullptr;
    PFN_xrLocateSpace locateSpace = nullptr;
    PFN_xrDestroySpace destroySpace = nullptr;
    PFN_xrDestroySession destroySession = nullptr;
    PFN_xrBeginSession beginSession = nullptr;
    PFN_xrEndSession endSession = nullptr;
    PFN_xrRequestExitSession requestExitSession = nullptr;
    PFN_xrWaitFrame waitFrame = nullptr;
    PFN_xrBeginFrame beginFrame = nullptr;
    PFN_xrSyncActions syncActions = nullptr;
    PFN_xrGetActionStateBoolean getActionStateBoolean = nullptr;
    PFN_xrGetActionStateFloat getActionStateFloat = nullptr;
    PFN_xrGetActionStateVector2f getActionStateVector2f = nullptr;
    PFN_xrGetActionStatePose getActionStatePose = nullptr;
    PFN_xrCreateSwapchain createSwapchain = nullptr;
    PFN_xrDestroySwapchain destroySwapchain = nullptr;
    PFN_xrEnumerateSwapchainImages enumerateSwapchainImages = nullptr;
    PFN_xrAcquireSwapchainImage acquireSwapchainImage = nullptr;
    PFN_xrReleaseSwapchainImage releaseSwapchainImage = nullptr;
    PFN_xrLocateHandJointsEXT locateHandJoints = nullptr;
    PFN_xrLocateViews locateViews = nullptr;
    PFN_xrEnumerateEnvironmentBlendModes enumerateEnvironmentBlendModes = nullptr;
};

// Decides which components a space has (ComponentsOf) and which hooks accept it.
enum class EntityKind { anchor, room, element };

/// What the layer knows of a space it handed out.
struct Entity {
    XrSession session = XR_NULL_HANDLE;
    EntityKind kind = EntityKind::anchor;
    XrUuidEXT uuid{};
    // Pose in the stage space of `session`; MakeEntitySpace hands it to the runtime unchanged.
    XrPosef stagePose = IDENTITY;
    std::size_t element = 0;  ///< Index into the scene, for elements.
    // These two flags are the components an application can switch. A newly created anchor starts
    // locatable but not storable, one loaded from the store the other way round.
    bool locatable = false;
    bool storable = false;
};

// The object's address is the handle the application gets, so it lives behind a unique_ptr and
// must not move while the handle is in use.
struct Passthrough {
    XrSession session = XR_NULL_HANDLE;
    bool running = false;
};
struct PassthroughLayer {
    // Not owned. DestroyPassthrough removes the layers of a passthrough before the passthrough
    // itself, so this does not dangle.
    Passthrough* passthrough = nullptr;
    bool paused = false;
};

struct PendingEvent {
    std::chrono::steady_clock::time_point due;
    XrEventDataBuffer buffer;
};

/// The user recentring the stage (ROOMEVAC_FB_LAYER_RECENTRE="SECONDS X Z YAW"): that long after the
/// first event poll, the stage's origin moves to (X, 0, Z) turned YAW degrees about +y, in the stage it
/// was. The runtime's own stage stays; the layer moves the application's: its stage spaces made before
/// are located as the moved stage, those made after are made in it.
struct Recentring {
    bool planned = false;
    bool done = false;
    std::chrono::duration<double> after{0.0};
    std::optional<std::chrono::steady_clock::time_point> firstPoll;
    XrPosef move{{0, 0, 0, 1}, {0, 0, 0}};
    std::map<XrSpace, XrSession> appStages;  ///< The application's stage spaces.
    std::map<XrSpace, XrPosef> moved;        ///< Those made before the move: where they now lie.
    XrTime lastPredicted = 0;
};

// Results wait here as plain entities; their spaces are made when the application retrieves them.
struct PendingQuery {
    XrSession session = XR_NULL_HANDLE;
    std::vector<Entity> found;
};

struct State {
    std::mutex mutex;
    Next next;
    std::set<std::string> enabled;
    std::map<XrSession, XrSpace> stageSpaces;
    std::map<XrSpace, Entity> entities;
    std::map<Passthrough*, std::unique_ptr<Passthrough>> passthroughs;
    std::map<PassthroughLayer*, std::unique_ptr<PassthroughLayer>> layers;
    std::deque<PendingEvent> events;
    std::map<XrAsyncRequestIdFB, PendingQuery> queries;
    XrAsyncRequestIdFB lastRequestId = 0;
    AnchorStore store;
    SceneModel scene;
    HeadsetSimulation headset;
    FrameCapture capture;
    Recentring recentring;
    /// ROOMEVAC_FB_LAYER_BLEND=alpha: the system lists ALPHA_BLEND first, as a see-through display does.
    bool alphaBlendOffered = false;
    bool inputInactive = false;  ///< The last xrSyncActions was refused for want of focus.
};

// The static is built at the first call, which C++ makes thread-safe, and since the function is
// inline every source file gets the same object.
inline State& TheState() {
    static State state;
    return state;
}

using Lock = std::lock_guard<std::mutex>;

inline bool Same(const XrUuidEXT& a, const XrUuidEXT& b) {
    return std::memcmp(a.data, b.data, XR_UUID_SIZE_EXT) == 0;
}

// `fail` and `refuse` give the same code but reach the application differently: hooks return a
// refusal at once, without an event, while a failure arrives in the completion event. XR_FAILED is
// false for the timeout code, so a test for real success must compare with XR_SUCCESS.
inline XrResult ResultOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::fail:
        case Outcome::refuse:
            return XR_ERROR_RUNTIME_FAILURE;
        case Outcome::timeout:
            return XR_TIMEOUT_EXPIRED;  // a success code: the time ran out, nothing was done
        default:
            return XR_SUCCESS;
    }
}

// Appends the completion event of a request; the caller holds the lock. The event is copied as raw
// bytes, so it must be a plain structure. A timeout queued at 1000 ms falls due at 1200 ms, any
// other outcome at once.
template <typename Event>
void Queue(State& state, const Event& event, Outcome outcome) {
    static_assert(sizeof(Event) <= sizeof(XrEventDataBuffer));
    PendingEvent pending{};
    pending.due = std::chrono::steady_clock::now();
    if (outcome == Outcome::timeout)
        pending.due += TIMEOUT_DELAY;
    std::memcpy(&pending.buffer, &event, sizeof(Event));
    state.events.push_back(pending);
}

// The session's stage space, from the cache or newly made. A failure returns XR_NULL_HANDLE and is
// not cached, so the next call tries again.
inline XrSpace StageSpace(State& state, XrSession session) {
    if (const auto found = state.stageSpaces.find(session); found != state.stageSpaces.end())
        return found->second;
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr,
                                    XR_REFERENCE_SPACE_TYPE_STAGE, IDENTITY};
    XrSpace space = XR_NULL_HANDLE;
    if (XR_FAILED(state.next.createReferenceSpace(session, &info, &space)))
        return XR_NULL_HANDLE;
    state.stageSpaces[session] = space;
    return space;
}

/// A new space of the runtime standing for the entity.
inline XrSpace MakeEntitySpace(State& state, const Entity& entity) {
    // The entity's pose becomes the offset of a stage reference space, so the runtime itself can
    // locate it. Each call makes a new handle with its own copy of the entity: two handles for one
    // UUID do not share their component flags.
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr,
                                    XR_REFERENCE_SPACE_TYPE_STAGE, entity.stagePose};
    XrSpace space = XR_NULL_HANDLE;
    if (XR_FAILED(state.next.createReferenceSpace(entity.session, &info, &space)))
        return XR_NULL_HANDLE;
    state.entities[space] = entity;
    return space;
}

/// Where an application's space lies against the runtime's own: moved by a recentring, else in place.
inline XrPosef CorrectionOf(const State& state, XrSpace space) {
    const auto found = state.recentring.moved.find(space);
    return found == state.recentring.moved.end() ? IDENTITY : found->second;
}

// Null for any space not made by MakeEntitySpace. The pointer stays valid while other entries are
// added, until its own entry is erased.
inline Entity* FindEntity(State& state, XrSpace space) {
    const auto found = state.entities.find(space);
    return found == state.entities.end() ? nullptr : &found->second;
}

inline std::vector<XrSpaceComponentTypeFB> ComponentsOf(const State& state, const Entity& entity) {
    switch (entity.kind) {
        case EntityKind::anchor:
            return {FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB),
                    FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_STORABLE_FB)};
        case EntityKind::room:
            return {FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB),
                    FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_ROOM_LAYOUT_FB),
                    FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_SPACE_CONTAINER_FB)};
        case EntityKind::element: {
            std::vector<XrSpaceComponentTypeFB> components{
                FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB),
                FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_SEMANTIC_LABELS_FB)};
            const SceneElement& element = state.scene.elements.at(entity.element);
            if (element.boundingBox2D)
                components.push_back(FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_BOUNDED_2D_FB));
            if (element.boundingBox3D)
                components.push_back(FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_BOUNDED_3D_FB));
            return components;
        }
    }
    return {};
}

inline bool Supports(const State& state, const Entity& entity, XrSpaceComponentTypeFB type) {
    const auto components = ComponentsOf(state, entity);
    return std::find(components.begin(), components.end(), type) != components.end();
}

inline bool IsEnabled(const Entity& entity, XrSpaceComponentTypeFB type) {
    if (type == FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_LOCATABLE_FB))
        return entity.locatable;
    if (type == FROM_REGISTRY(XR_SPACE_COMPONENT_TYPE_STORABLE_FB))
        return entity.storable;
    return true;
}

/// The two-call idiom: the count always, the items when there is room for them.
template <typename T>
inline XrResult FillArray(const std::vector<T>& items, uint32_t capacity, uint32_t* count, T* out) {
    if (count == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    *count = static_cast<uint32_t>(items.size());
    // The count is already written here, so a caller with too little room still learns the size: 5
    // items and a capacity of 3 give count 5, an error and nothing copied.
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < items.size() || out == nullptr)
        return XR_ERROR_SIZE_INSUFFICIENT;
    std::copy(items.begin(), items.end(), out);
    return XR_SUCCESS;
}

inline const SceneElement* SceneElementOf(State& state, XrSpace space) {
    const Entity* entity = FindEntity(state, space);
    if (entity == nullptr || entity->kind != EntityKind::element)
        return nullptr;
    return &state.scene.elements.at(entity->element);
}

// Commas around both sides make just whole labels match: in "WALL_FACE,DOOR" the label "DOOR" is
// found, but "WALL" is not, since ",WALL," does not occur. A space after a comma would prevent a
// match.
inline bool HasLabel(const SceneElement& element, const std::string& label) {
    return ("," + element.labels + ",").find("," + label + ",") != std::string::npos;
}

}  // namespace fblayer
