// The browser has no libuuid: random bits come from getentropy(), which Emscripten serves from the
// Web Crypto API (crypto.getRandomValues in the page, node's crypto under the tests).
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/anchors/Uuid.h"

namespace platform {
namespace {

constexpr char DIGITS[] = "0123456789abcdef";

/// Whether a hyphen stands at this position of the text form.
bool IsHyphenAt(std::size_t position) {
    return position == 8 || position == 13 || position == 18 || position == 23;
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

}  // namespace

Uuid Uuid::Generate() {
    Uuid result;
    if (getentropy(result.bytes.data(), result.bytes.size()) != 0) {
        throw std::runtime_error("no random source for a new UUID");
    }
    // Version 4 (random), RFC 4122 variant.
    result.bytes[6] = static_cast<std::uint8_t>((result.bytes[6] & 0x0FU) | 0x40U);
    result.bytes[8] = static_cast<std::uint8_t>((result.bytes[8] & 0x3FU) | 0x80U);
    return result;
}

std::optional<Uuid> Uuid::Parse(std::string_view text) {
    if (text.size() != TEXT_LENGTH) {
        return std::nullopt;
    }
    Uuid result;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < TEXT_LENGTH;) {
        if (IsHyphenAt(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        result.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return result;
}

std::string Uuid::ToString() const {
    std::string text;
    text.reserve(TEXT_LENGTH);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (IsHyphenAt(text.size())) {
            text.push_back('-');
        }
        text.push_back(DIGITS[bytes[i] >> 4U]);
        text.push_back(DIGITS[bytes[i] & 0x0FU]);
    }
    return text;
}

bool Uuid::IsNil() const {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace platform
