#pragma once

#include <string>

namespace roomevac {

/// Numbers as text that reads back to the same value.
class NumberText {
public:
    NumberText() = delete;

    /// The shortest text that reads back to the same 32-bit float ("2", "-0.5", "1e+30").
    [[nodiscard]] static std::string Shortest(float value);
    /// Fixed-point text with `decimals` digits after the point, for tables ("6.514").
    [[nodiscard]] static std::string Fixed(double value, int decimals);
};

}  // namespace roomevac
