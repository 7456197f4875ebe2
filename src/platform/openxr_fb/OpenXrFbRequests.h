#pragma once

#include <openxr/openxr.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/openxr_fb/OpenXrFbExtensions.h"

namespace platform {

/// The asynchronous requests of the Meta extensions still waiting for their events, by request id.
class OpenXrFbRequests {
public:
    /// Handles one event of its request; returns true when the request is finished.
    using Handler = std::function<bool(const XrEventDataBuffer& event)>;

    void Track(XrAsyncRequestIdFB id, Handler handler) { handlers[id] = std::move(handler); }
    /// Hands a completion event to its request's handler; other events are left alone.
    void Dispatch(const XrEventDataBuffer& event);
    [[nodiscard]] bool IsEmpty() const { return handlers.empty(); }

private:
    std::unordered_map<XrAsyncRequestIdFB, Handler> handlers;
};

/// The event's struct, when it is of that type.
template <typename Event>
[[nodiscard]] const Event* EventAs(const XrEventDataBuffer& event, XrStructureType type) {
    return event.type == type ? reinterpret_cast<const Event*>(&event) : nullptr;
}

/// "XR_ERROR_..." or the number, for log lines.
[[nodiscard]] std::string ResultText(XrInstance instance, XrResult result);

}  // namespace platform
