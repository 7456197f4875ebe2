#include "platform/storage/Json.h"

namespace platform {
namespace {

// nlohmann messages start with "[json.exception.<kind>.<id>] "; the reader needs only the rest.
std::string WithoutExceptionTag(const char* message) {
    std::string text(message);
    if (!text.empty() && text.front() == '[') {
        if (const auto end = text.find("] "); end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return text;
}

}  // namespace

std::string DumpCompact(const Json& value) {
    try {
        return value.dump(-1, ' ', true, Json::error_handler_t::strict);
    } catch (const Json::exception& error) {
        throw JsonError("Cannot write JSON: " + WithoutExceptionTag(error.what()));
    }
}

Json ParseJson(std::string_view text, std::string_view origin) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw JsonError(std::string(origin) + ": " + WithoutExceptionTag(error.what()));
    }
}

}  // namespace platform
