#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

/// JSON value with members kept in insertion order and 32-bit float numbers.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

/// JSON text that does not parse; the message names the origin, line and column.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

/// One line of ASCII text without spaces or indentation. Each float is written in the shortest form
/// that reads back to the same 32-bit value; NaN and infinities are written as null.
/// Throws JsonError for a string that is not valid UTF-8.
[[nodiscard]] std::string DumpCompact(const Json& value);

/// Indented text for people to read, with each list of plain numbers (a point, a rotation) on one line.
[[nodiscard]] std::string DumpReadable(const Json& value);

/// Nesting deeper than any file of ours needs; deeper text is refused before it is built.
inline constexpr std::size_t MAX_JSON_DEPTH = 32;

/// Parses one JSON value; `origin` (a file name, say) starts every error message, followed by the
/// member where the text went wrong ("origin: obstacleData[2].localPos.y: number overflow ...").
/// Numbers with a fraction or exponent become the nearest 32-bit float; a number too large for one is
/// refused. A member that appears twice in one object, and nesting deeper than `maxDepth`, are refused
/// too, in a first pass that builds nothing, so memory stays bounded by the text's length.
[[nodiscard]] Json ParseJson(std::string_view text, std::string_view origin = "JSON text",
                             std::size_t maxDepth = MAX_JSON_DEPTH);

}  // namespace platform
