#include "platform/openxr_fb/OpenXrUuid.h"

#include <array>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Both forms keep the bytes in text order, so the text form carries one into the other.
constexpr std::array<int, 4> HYPHEN_AFTER_BYTE{3, 5, 7, 9};

}  // namespace

Uuid FromXr(const XrUuidEXT& uuid) {
    std::string text;
    for (int i = 0; i < XR_UUID_SIZE_EXT; ++i) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02x", uuid.data[i]);
        text += digits.data();
        for (int after : HYPHEN_AFTER_BYTE) {
            if (i == after) {
                text += '-';
            }
        }
    }
    return Uuid::Parse(text).value_or(Uuid{});
}

XrUuidEXT ToXr(const Uuid& uuid) {
    const std::string text = uuid.ToString();
    XrUuidEXT result{};
    std::size_t at = 0;
    for (auto& byte : result.data) {
        if (text[at] == '-') {
            ++at;
        }
        byte = static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
        at += 2;
    }
    return result;
}

}  // namespace platform
