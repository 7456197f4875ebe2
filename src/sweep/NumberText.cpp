/*
 * Turns numbers into text through fixed local buffers, either in round-trip form or with a chosen
 * number of decimals.
 */
#include "sweep/NumberText.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace roomevac {

std::string NumberText::Shortest(float value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    // to_chars writes no terminator, so its end pointer bounds the text.
    return {text.data(), result.ptr};
}

std::string NumberText::Fixed(double value, int decimals) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    return text.data();
}

}  // namespace roomevac
