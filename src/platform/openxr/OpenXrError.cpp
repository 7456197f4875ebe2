/*
 * Turns failed OpenXR result codes into exceptions whose text holds the symbolic name; CheckXr
 * gets that name from ResultName and keeps the raw code for GetResult.
 */
#include "platform/openxr/OpenXrError.h"

#include <openxr/openxr_reflection.h>

namespace platform {

OpenXrError::OpenXrError(const std::string& what, XrResult code) : std::runtime_error(what), result(code) {}

std::string ResultName(XrResult result) {
    switch (result) {
#define ROOMEVAC_XR_RESULT_CASE(name, value) \
    case name:                               \
        return #name;
        // Expands to one case per code the installed header lists; other codes reach the default.
        XR_LIST_ENUM_XrResult(ROOMEVAC_XR_RESULT_CASE)
#undef ROOMEVAC_XR_RESULT_CASE
                default : return "XrResult " +
                          std::to_string(static_cast<int>(result));
    }
}

void CheckXr(XrResult result, const std::string& what) {
    if (XR_FAILED(result)) {
        throw OpenXrError(what + " failed: " + ResultName(result), result);
    }
}

}  // namespace platform
