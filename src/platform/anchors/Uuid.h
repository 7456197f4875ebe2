#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

/// A 128-bit universally unique identifier; the default value is the nil UUID (all zero).
class Uuid {
public:
    /// Length of the text form: 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
    static constexpr std::size_t TEXT_LENGTH = 36;

    Uuid() = default;

    /// A new random (version 4) UUID.
    [[nodiscard]] static Uuid Generate();
    /// The UUID of a text in the form of ToString(), digits in either case; none for any other text.
    [[nodiscard]] static std::optional<Uuid> Parse(std::string_view text);

    /// 36 characters, lower-case hexadecimal digits.
    [[nodiscard]] std::string ToString() const;
    [[nodiscard]] bool IsNil() const;

    bool operator==(const Uuid&) const = default;
    /// Byte order (libc++ 13, the browser build's, cannot default this over std::array).
    std::strong_ordering operator<=>(const Uuid& other) const {
        return std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) <=> 0;
    }

private:
    std::array<std::uint8_t, 16> bytes{};
};

inline std::ostream& operator<<(std::ostream& out, const Uuid& uuid) {
    return out << uuid.ToString();
}

}  // namespace platform
