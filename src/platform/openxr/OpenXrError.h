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

/// Where an OpenXR call was made: its text as written and its place in the source.
struct XrCallSite {
    const char* call;
    const char* file;
    int line;
};

/// Throws OpenXrError "CALL failed: NAME (FILE:LINE)" unless `result` is a success code; `detail`,
/// when given, names what the call was about ("CALL for DETAIL failed: ...").
void CheckXrResult(XrResult result, const XrCallSite& site, const std::string& detail = {});

}  // namespace platform

/// Checks an OpenXR call's result, naming the call as written and where it was made; an optional second
/// argument says what it was about when the text alone does not (a path, an action's name).
#define CHECK_XR(call, ...)           \
    ::platform::CheckXrResult((call), \
                              ::platform::XrCallSite{#call, __FILE__, __LINE__} __VA_OPT__(, ) __VA_ARGS__)
