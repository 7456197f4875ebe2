#pragma once

#include <openxr/openxr.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// What the OpenXR session owner shares with the services built over it (input, frames, anchors,
/// passthrough, the room model). All of it lives on the main thread.
struct OpenXrContext {
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId systemId = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    /// The room's base space (stage, else local floor, else local); world poses are taken in it.
    XrSpace baseSpace = XR_NULL_HANDLE;
    /// Extensions enabled on the instance.
    std::vector<std::string> enabledExtensions;
    /// Predicted display time of the frame being built; poses and anchors are located at it.
    XrTime predictedDisplayTime = 0;
    /// Every event the session loop does not consume itself (anchor and query completions, ...).
    std::vector<std::function<void(const XrEventDataBuffer&)>> eventListeners;

    [[nodiscard]] bool HasExtension(std::string_view name) const {
        return std::find(enabledExtensions.begin(), enabledExtensions.end(), name) != enabledExtensions.end();
    }
    void DispatchEvent(const XrEventDataBuffer& event) const {
        for (const auto& listener : eventListeners)
            listener(event);
    }
};

}  // namespace platform
