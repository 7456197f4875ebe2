#pragma once

#include <stdexcept>
#include <string>

namespace roomevac {

/// An evaluation that cannot be done: its input is not valid or its results cannot be written.
class EvaluationError : public std::runtime_error {
public:
    explicit EvaluationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace roomevac
