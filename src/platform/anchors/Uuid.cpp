/*
 * Wraps libuuid's generate, parse and unparse calls around the 16-byte array.
 */
#include "platform/anchors/Uuid.h"

#include <uuid/uuid.h>

#include <algorithm>

namespace platform {

Uuid Uuid::Generate() {
    Uuid result;
    uuid_generate_random(result.bytes.data());
    return result;
}

std::optional<Uuid> Uuid::Parse(std::string_view text) {
    if (text.size() != TEXT_LENGTH) {
        return std::nullopt;
    }
    // uuid_parse reads up to a terminator, which a string_view need not have.
    const std::string terminated(text);
    Uuid result;
    if (uuid_parse(terminated.c_str(), result.bytes.data()) != 0) {
        return std::nullopt;
    }
    return result;
}

std::string Uuid::ToString() const {
    // One extra byte for the terminator that uuid_unparse_lower writes; the returned string omits
    // it.
    char text[TEXT_LENGTH + 1];
    uuid_unparse_lower(bytes.data(), text);
    return {text, TEXT_LENGTH};
}

bool Uuid::IsNil() const {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace platform
