#pragma once

#include <stdexcept>
#include <string>

namespace roomevac {

/// A sweep that cannot be planned, run or merged: a bad sweep file, an unusable folder, missing results.
class SweepError : public std::runtime_error {
public:
    explicit SweepError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace roomevac
