#pragma once

#include <openxr/openxr.h>

#include <stdexcept>
#include <string>

namespace platform {

/// An OpenXR call failed while setting up or running a session.
class OpenXrError : public std::runtime_error {
public:
    OpenXrError(const std::string& what, XrResult result);
    [[nodiscard]] XrResult GetResult() const { return result; }

private:
    XrResult result;
};

/// There is no OpenXR runtime, or the runtime has no headset: nothing to run on, which is not a fault.
class OpenXrUnavailableError : public std::runtime_error {
public:
    enum class Reason { noRuntime, noHeadset };
    OpenXrUnavailableError(Reason why, const std::string& message)
        : std::runtime_error(message), reason(why) {}
    [[nodiscard]] Reason GetReason() const { return reason; }

private:
    Reason reason;
};

/// The name of a result code, e.g. "XR_ERROR_FORM_FACTOR_UNAVAILABLE" (the number when unknown).
std::string ResultName(XrResult result);

/// Throws OpenXrError "`what` failed: NAME" unless `result` is a success code.
void CheckXr(XrResult result, const std::string& what);

}  // namespace platform
