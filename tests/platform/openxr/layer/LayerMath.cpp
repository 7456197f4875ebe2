/*
 * Turns a UUID into its 36-character text and back, and makes random ones. UuidText writes lower
 * case and ParseUuid takes either case, so text written here reads back as the same bytes.
 */
#include "LayerMath.h"

#include <array>
#include <cstdio>
#include <random>

namespace fblayer {
namespace {

// Gives groups of 8-4-4-4-12 digits: the first hyphen follows byte 3, after 8 digits.
constexpr std::array<int, 4> HYPHEN_AFTER_BYTE{3, 5, 7, 9};

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UuidText(const XrUuidEXT& uuid) {
    std::string text;
    for (int i = 0; i < XR_UUID_SIZE_EXT; ++i) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02x", uuid.data[i]);
        text += digits.data();
        for (int after : HYPHEN_AFTER_BYTE) {
            if (i == after)
                text += '-';
        }
    }
    return text;
}

bool ParseUuid(const std::string& text, XrUuidEXT& uuid) {
    // 32 digits and 4 hyphens. With the length fixed, no index below passes the end.
    if (text.size() != 36)
        return false;
    std::size_t at = 0;
    for (int i = 0; i < XR_UUID_SIZE_EXT; ++i) {
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        // Written as it goes, so a failure further on leaves uuid partly changed.
        uuid.data[i] = static_cast<uint8_t>(high * 16 + low);
        at += 2;
        for (int after : HYPHEN_AFTER_BYTE) {
            if (i == after) {
                if (text[at] != '-')
                    return false;
                ++at;
            }
        }
    }
    return true;
}

XrUuidEXT RandomUuid() {
    static std::random_device device;
    // Static, so the seed is drawn once and later calls go on in the same sequence.
    static std::mt19937_64 engine(device());
    XrUuidEXT uuid{};
    for (auto& byte : uuid.data)
        byte = static_cast<uint8_t>(engine() & 0xFFU);
    uuid.data[6] = static_cast<uint8_t>((uuid.data[6] & 0x0FU) | 0x40U);  // version 4
    uuid.data[8] = static_cast<uint8_t>((uuid.data[8] & 0x3FU) | 0x80U);  // RFC 4122 variant
    return uuid;
}

}  // namespace fblayer
