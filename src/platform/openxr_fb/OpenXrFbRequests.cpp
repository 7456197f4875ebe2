#include "platform/openxr_fb/OpenXrFbRequests.h"

#include <array>

namespace platform {
namespace {

/// Every completion event of these extensions starts with type, next and the request id. Only
/// XR_SUCCESS in an event means done: a time-out reports the success code XR_TIMEOUT_EXPIRED.
struct RequestEventHeader {
    XrStructureType type;
    const void* next;
    XrAsyncRequestIdFB requestId;
};

bool IsRequestEvent(XrStructureType type) {
    constexpr std::array<XrStructureType, 6> TYPES{XR_TYPE_EVENT_DATA_SPATIAL_ANCHOR_CREATE_COMPLETE_FB,
                                                   XR_TYPE_EVENT_DATA_SPACE_SET_STATUS_COMPLETE_FB,
                                                   XR_TYPE_EVENT_DATA_SPACE_SAVE_COMPLETE_FB,
                                                   XR_TYPE_EVENT_DATA_SPACE_ERASE_COMPLETE_FB,
                                                   XR_TYPE_EVENT_DATA_SPACE_QUERY_RESULTS_AVAILABLE_FB,
                                                   XR_TYPE_EVENT_DATA_SPACE_QUERY_COMPLETE_FB};
    for (XrStructureType each : TYPES) {
        if (each == type) {
            return true;
        }
    }
    return false;
}

}  // namespace

void OpenXrFbRequests::Dispatch(const XrEventDataBuffer& event) {
    if (!IsRequestEvent(event.type)) {
        return;
    }
    const auto id = reinterpret_cast<const RequestEventHeader*>(&event)->requestId;
    const auto found = handlers.find(id);
    if (found == handlers.end()) {
        return;
    }
    // The handler may track new requests, so it runs from a copy.
    const Handler handler = found->second;
    if (handler(event)) {
        handlers.erase(id);
    }
}

std::string ResultText(XrInstance instance, XrResult result) {
    std::array<char, XR_MAX_RESULT_STRING_SIZE> text{};
    if (instance != XR_NULL_HANDLE && XR_SUCCEEDED(xrResultToString(instance, result, text.data()))) {
        return text.data();
    }
    return std::to_string(static_cast<int>(result));
}

}  // namespace platform
