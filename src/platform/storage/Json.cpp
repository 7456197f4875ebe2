#include "platform/storage/Json.h"

#include <algorithm>
#include <set>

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

/// A first pass over the text that builds no value: it follows the member path, so that every refusal
/// can say where, and refuses duplicate members and too deep nesting.
class ShapeCheck : public nlohmann::json_sax<Json> {
public:
    explicit ShapeCheck(std::size_t maxDepth) : maxDepth(maxDepth) {}

    std::string failure;  ///< Empty while the text is fine.

    bool null() override { return Value(); }
    bool boolean(bool /*value*/) override { return Value(); }
    bool number_integer(number_integer_t /*value*/) override { return Value(); }
    bool number_unsigned(number_unsigned_t /*value*/) override { return Value(); }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return Value(); }
    bool string(string_t& /*value*/) override { return Value(); }
    bool binary(binary_t& /*value*/) override { return Value(); }
    bool start_object(std::size_t /*size*/) override { return Open(true); }
    bool start_array(std::size_t /*size*/) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& name) override {
        Level& level = levels.back();
        if (!level.keys.insert(name).second) {
            level.current = name;
            return Fail("member \"" + name + "\" appears more than once");
        }
        level.current = name;
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error) override {
        // The library's own message has the line and column; the member path comes after it.
        const std::string where = Path();
        failure = WithoutExceptionTag(error.what()) + (where.empty() ? "" : " (in " + where + ")");
        return false;
    }

private:
    struct Level {
        bool object = false;
        std::size_t index = 0;  ///< Next element of an array.
        std::string current;    ///< Member being read of an object.
        std::set<std::string> keys;
    };

    std::size_t maxDepth;
    std::vector<Level> levels;

    bool Fail(const std::string& what) {
        const std::string where = Path();
        failure = where.empty() ? what : where + ": " + what;
        return false;
    }

    /// "obstacleData[2].localPos", the value being read.
    [[nodiscard]] std::string Path() const {
        std::string path;
        for (const Level& level : levels) {
            if (level.object) {
                if (!level.current.empty()) {
                    path += (path.empty() ? "" : ".") + level.current;
                }
            } else {
                path += "[" + std::to_string(level.index) + "]";
            }
        }
        return path;
    }

    bool Value() {
        if (!levels.empty() && !levels.back().object) {
            ++levels.back().index;
        }
        return true;
    }

    bool Open(bool object) {
        if (levels.size() >= maxDepth) {
            return Fail("nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        levels.push_back({object, 0, {}, {}});
        return true;
    }

    bool Close() {
        levels.pop_back();
        return Value();
    }
};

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

Json ParseJson(std::string_view text, std::string_view origin, std::size_t maxDepth) {
    ShapeCheck check(maxDepth);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &check) || !check.failure.empty()) {
            throw JsonError(std::string(origin) + ": " +
                            (check.failure.empty() ? std::string("not a JSON value") : check.failure));
        }
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // Whatever the library still refuses leaves as our own error, with the origin.
        throw JsonError(std::string(origin) + ": " + WithoutExceptionTag(error.what()));
    }
}

}  // namespace platform
