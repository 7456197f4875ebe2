#include "platform/openxr/OpenXrError.h"

#include <openxr/openxr_reflection.h>

#include <string_view>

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

namespace {

/// The path from the tree's top: the build names sources by absolute path, or relative to its folder
/// ("../../src/...") when a compiler cache rewrites them.
std::string_view SourcePath(std::string_view file) {
    if (file.starts_with(ROOMEVAC_SOURCE_DIR)) {
        return file.substr(std::string_view(ROOMEVAC_SOURCE_DIR).size());
    }
    while (file.starts_with("../")) {
        file.remove_prefix(3);
    }
    return file;
}

}  // namespace

void CheckXrResult(XrResult result, const XrCallSite& site, const std::string& detail) {
    if (XR_SUCCEEDED(result)) {
        return;
    }
    std::string message = site.call;
    if (!detail.empty()) {
        message += " for " + detail;
    }
    message += " failed: " + ResultName(result) + " (" + std::string(SourcePath(site.file)) + ":" +
               std::to_string(site.line) + ")";
    throw OpenXrError(message, result);
}

}  // namespace platform
