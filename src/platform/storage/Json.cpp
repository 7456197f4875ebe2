#include "platform/storage/Json.h"

#include <algorithm>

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

namespace {

void PrintReadable(const Json& value, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.is_array() && !value.empty() &&
        std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_number(); })) {
        out += value.dump();
        return;
    }
    if ((value.is_array() || value.is_object()) && !value.empty()) {
        const bool object = value.is_object();
        out += object ? "{\n" : "[\n";
        bool first = true;
        for (auto item = value.begin(); item != value.end(); ++item) {
            out += first ? "" : ",\n";
            first = false;
            out += indent;
            if (object) {
                out += Json(item.key()).dump() + ": ";
            }
            PrintReadable(*item, depth + 1, out);
        }
        out += "\n" + closing + (object ? "}" : "]");
        return;
    }
    out += value.dump();
}

}  // namespace

std::string DumpReadable(const Json& value) {
    std::string out;
    PrintReadable(value, 0, out);
    return out;
}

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
